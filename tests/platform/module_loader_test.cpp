// The modules on the real program: a copy of the program in a folder of its own finds no module
// beside it and says so, with a status and without a crash, for the drawing module (a preview) and
// for the CUPS module (a CUPS target); a file in the module's place that is no module is refused;
// the real modules copied beside it work.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

// The program copied alone into FOLDER/bin, and the folder where it looks for modules.
struct LoneProgram {
  std::string Program;
  std::string Modules;
};

LoneProgram CopyProgram(const std::string& folder) {
  const std::string bin = folder + "/bin";
  std::filesystem::create_directory(bin);
  std::filesystem::copy_file(STIKWELL_BINARY, bin + "/stikwell");
  return {bin + "/stikwell", bin + "/" + STIKWELL_MODULE_RELATIVE_DIR};
}

// Runs program with args, LPT1 a CUPS queue that does not exist.
RunResult RunAlone(const std::string& program, std::vector<std::string> args) {
  RunOptions options;
  options.Args = std::move(args);
  options.Env = {{"STIKWELL_LPT1", "cups:no-such-queue"}, {"CUPS_SERVER", "127.0.0.1:1"}};
  ProgramRun run(options, program);
  return run.Finish();
}

TEST(ModuleLoader, AMissingOrBrokenModuleIsAClearError) {
  for (const char* module : {"labels", "cups"}) {
    const std::string installed = std::string(STIKWELL_MODULE_INSTALL_DIR) + "/" + module + ".so";
    if (access(installed.c_str(), F_OK) == 0) GTEST_SKIP() << installed << " is installed";
  }
  const ScratchFolder folder;
  LoneProgram lone = CopyProgram(folder.Path);
  const std::string png = folder.Path + "/labels.png";
  struct Case {
    const char* Module;
    std::vector<std::string> Args;
    int Status;  // without the module
  };
  const Case cases[] = {
      {"labels", {"--preview", png}, 69},
      // The printer check cannot ask the queue: not ready.
      {"cups", {"--print"}, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Module);
    std::filesystem::remove_all(lone.Modules);
    RunResult result = RunAlone(lone.Program, c.Args);
    EXPECT_EQ(result.ExitCode, c.Status);
    EXPECT_NE(result.Stderr.find(std::string("stikwell: the ") + c.Module +
                                 " module is not installed (looked for " + lone.Modules + "/" +
                                 c.Module + ".so and "),
              std::string::npos)
        << result.Stderr;

    std::filesystem::create_directories(lone.Modules);
    const std::string file = lone.Modules + "/" + c.Module + ".so";
    WriteTextFile(file, "not a shared object\n");
    result = RunAlone(lone.Program, c.Args);
    EXPECT_EQ(result.ExitCode, c.Status);
    EXPECT_NE(result.Stderr.find("stikwell: cannot load " + file + ": "), std::string::npos)
        << result.Stderr;
  }
  EXPECT_FALSE(std::filesystem::exists(png));

  // The real modules beside the copy: the preview is drawn, and the queue is asked (and is not
  // there: the server is not either), with no word of a module.
  for (const char* module : {"labels", "cups"}) {
    std::filesystem::copy_file(std::string(STIKWELL_BUILD_MODULE_DIR) + "/" + module + ".so",
                               lone.Modules + "/" + module + ".so",
                               std::filesystem::copy_options::overwrite_existing);
  }
  RunResult preview = RunAlone(lone.Program, {"--preview", png});
  EXPECT_EQ(preview.ExitCode, 0) << preview.Stderr;
  EXPECT_TRUE(std::filesystem::exists(png));
  RunResult print = RunAlone(lone.Program, {"--print"});
  EXPECT_EQ(print.ExitCode, 75);
  EXPECT_EQ(print.Stderr.find("module"), std::string::npos) << print.Stderr;
}

}  // namespace
