// The modules on the real program: a copy of the program in a folder of its own finds no module
// beside it and says so, with a status and without a crash, for the drawing module (a preview) and
// for the CUPS module (a CUPS target); a file in the module's place that is no module, that is cut
// short, or that someone else could have put or changed there is refused by name; the real modules
// copied beside it work, in a sticky folder too.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

// A user id that no file of the test's has: the other user who plants a module.
constexpr uid_t OtherUser = 65534;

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

// Puts the build's module name in place as file.
void CopyRealModule(const char* name, const std::string& file) {
  std::filesystem::copy_file(std::string(STIKWELL_BUILD_MODULE_DIR) + "/" + name + ".so", file,
                             std::filesystem::copy_options::overwrite_existing);
}

// Skips the test when a module is installed: the program would take it in place of a refused one.
#define SKIP_WHEN_INSTALLED()                                                                      \
  for (const char* module : {"labels", "cups"}) {                                                  \
    const std::string installed = std::string(STIKWELL_MODULE_INSTALL_DIR) + "/" + module + ".so"; \
    if (access(installed.c_str(), F_OK) == 0) GTEST_SKIP() << installed << " is installed";        \
  }

TEST(ModuleLoader, AMissingBrokenOrUntrustedModuleIsRefusedByNameWith69) {
  SKIP_WHEN_INSTALLED();
  const ScratchFolder folder;
  LoneProgram lone = CopyProgram(folder.Path);
  const std::string png = folder.Path + "/labels.png";
  const std::string lib = std::filesystem::path(lone.Modules).parent_path().lexically_normal();
  struct Case {
    const char* What;
    // Puts what the case is about in place as file, the module's file; false to skip the case.
    std::function<bool(const char* module, const std::string& file)> Plant;
    std::string Says;  // why, after "cannot load FILE: "; "the " for the module not installed
  };
  const Case cases[] = {
      {"missing", [](const char*, const std::string&) { return true; }, "the "},
      {"no shared object",
       [](const char*, const std::string& file) {
         WriteTextFile(file, "not a shared object\n");
         return true;
       },
       "not a shared object of this machine"},
      // Loading a module cut short used to end the program with a bus error.
      {"cut short",
       [](const char* module, const std::string& file) {
         CopyRealModule(module, file);
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         return true;
       },
       "the file is cut short"},
      {"another user's file",
       [](const char* module, const std::string& file) {
         CopyRealModule(module, file);
         return chown(file.c_str(), OtherUser, static_cast<gid_t>(-1)) == 0;
       },
       "belongs to user 65534, not to root or to this user"},
      {"a file others may write",
       [](const char* module, const std::string& file) {
         CopyRealModule(module, file);
         return chmod(file.c_str(), 0666) == 0;
       },
       "may be written by other users"},
      {"a folder others may write",
       [&lib](const char* module, const std::string& file) {
         CopyRealModule(module, file);
         return chmod(lib.c_str(), 0777) == 0;
       },
       "its folder " + lib + " may be written by other users"},
  };
  struct Use {
    const char* Module;
    std::vector<std::string> Args;
  };
  const Use uses[] = {{"labels", {"--preview", png}}, {"cups", {"--print"}}};
  for (const Case& c : cases) {
    for (const Use& use : uses) {
      SCOPED_TRACE(std::string(c.What) + ", " + use.Module);
      std::filesystem::remove_all(lib);
      std::filesystem::create_directories(lone.Modules);
      const std::string file = lone.Modules + "/" + use.Module + ".so";
      if (!c.Plant(use.Module, file)) {
        ADD_FAILURE() << "cannot plant " << c.What;
        continue;
      }
      RunResult result = RunAlone(lone.Program, use.Args);
      EXPECT_EQ(result.ExitCode, 69) << result.Stderr;
      if (c.Says == "the ") {
        EXPECT_NE(result.Stderr.find(std::string("the ") + use.Module +
                                     " module is not installed (looked for " + file + " and "),
                  std::string::npos)
            << result.Stderr;
      } else {
        EXPECT_NE(result.Stderr.find("cannot load " + file + ": "), std::string::npos)
            << result.Stderr;
        EXPECT_NE(result.Stderr.find(c.Says), std::string::npos) << result.Stderr;
      }
      chmod(lib.c_str(), 0755);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(ModuleLoader, TheRealModulesBesideTheProgramWorkInASafeOrStickyFolder) {
  SKIP_WHEN_INSTALLED();
  const ScratchFolder folder;
  LoneProgram lone = CopyProgram(folder.Path);
  const std::string png = folder.Path + "/labels.png";
  const std::string lib = std::filesystem::path(lone.Modules).parent_path().lexically_normal();
  std::filesystem::create_directories(lone.Modules);
  for (const char* module : {"labels", "cups"})
    CopyRealModule(module, lone.Modules + "/" + module + ".so");
  // A sticky folder that anyone may write to, as /tmp: others cannot replace an entry of ours.
  for (mode_t mode : {0755, 01777}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(lib.c_str(), mode), 0);
    std::filesystem::remove(png);
    RunResult preview = RunAlone(lone.Program, {"--preview", png});
    EXPECT_EQ(preview.ExitCode, 0) << preview.Stderr;
    EXPECT_TRUE(std::filesystem::exists(png));
    // The queue is asked (and is not there: the server is not either), with no word of a module.
    RunResult print = RunAlone(lone.Program, {"--print"});
    EXPECT_EQ(print.ExitCode, 75);
    EXPECT_EQ(print.Stderr.find("module"), std::string::npos) << print.Stderr;
  }
}

}  // namespace
