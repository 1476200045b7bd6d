// The files the program writes anew or appends to, met as an adversarial user would set them up:
// a link planted by another user in a sticky folder, a link that leads nowhere, the run's own
// form, list and printers file as the printer or the preview, a FIFO or a device as the preview,
// and a run killed while its temporary file is open. Nothing of the user's is ever replaced.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fsync_gate.h"
#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/pty/pty_session.h"
#include "support/scratch_folder.h"

namespace {

// A user id that no file of the test's has: the other user who plants links.
constexpr uid_t OtherUser = 65534;

// What the file the links aim at holds.
constexpr char SecretText[] = "a secret\n";

class WrittenFileTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Folder.empty());
    // A sticky folder that anyone may write to, as /tmp or a shared spool.
    ASSERT_EQ(mkdir(Spool.c_str(), 0755), 0);
    ASSERT_EQ(chmod(Spool.c_str(), 01777), 0);
    WriteTextFile(Secret, SecretText);
    ASSERT_EQ(chmod(Secret.c_str(), 0600), 0);
  }

  // Makes a symbolic link at path to target, owned by owner.
  static void PlantLink(const std::string& path, const std::string& target, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
  }

  // A run of args with a printers file whose LPT1 prints language to target.
  RunResult RunPrinting(const std::string& target, const char* language,
                        std::vector<std::string> args) {
    const std::string stock = std::string(language) == "pdf" ? "stock = \"zebra-4x1\"\n" : "";
    PrintersText = "[LPT1]\ntarget = \"" + target + "\"\nlanguage = \"" + language + "\"\n" + stock;
    WriteTextFile(Printers, PrintersText);
    RunOptions options;
    options.Args = {"--printers", Printers};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    return RunToEnd(options);
  }

  // The names starting with '.' in folder: temporary files left behind.
  static std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && name[0] == '.') names.push_back(name);
    }
    closedir(listing);
    return names;
  }

  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Spool = Folder + "/spool";
  const std::string Secret = Folder + "/secret";
  const std::string Printers = Folder + "/printers.toml";
  std::string PrintersText;  // what RunPrinting wrote in it
};

// A language that prints to a file, with its name's end.
struct FileLanguage {
  const char* Name;
  const char* Ending;
};
constexpr FileLanguage FileLanguages[] = {{"pdf", ".pdf"}, {"text", ".txt"}};

TEST_F(WrittenFileTrust, AnotherUsersLinkInAStickyFolderIsNeverFollowed) {
  const std::string planted = Spool + "/planted";
  const std::string says = "the link " + planted;
  PlantLink(planted + ".png", Secret, OtherUser);
  RunResult preview = RunWithArgs({"--preview", planted + ".png"});
  EXPECT_EQ(preview.ExitCode, 66);
  EXPECT_NE(preview.Stderr.find(says + ".png is owned by another user and is not followed"),
            std::string::npos)
      << preview.Stderr;
  // The PDF written anew and the text appended to: access denied, before a byte is written.
  for (const FileLanguage& language : FileLanguages) {
    SCOPED_TRACE(language.Name);
    PlantLink(planted + language.Ending, Secret, OtherUser);
    RunResult print = RunPrinting(planted + language.Ending, language.Name, {"--print"});
    EXPECT_EQ(print.ExitCode, 5);
    EXPECT_NE(print.Stderr.find(says + language.Ending + " is owned by another user"),
              std::string::npos)
        << print.Stderr;
  }
  EXPECT_EQ(ReadFile(Secret), SecretText);
  struct stat info {};
  ASSERT_EQ(stat(Secret.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(HiddenFiles(Spool).empty());
}

TEST_F(WrittenFileTrust, ALinkThatLeadsNowhereMakesNoFile) {
  const std::string nowhere = Folder + "/made-through-a-link";
  PlantLink(Spool + "/dangling.png", nowhere, getuid());
  RunResult preview = RunWithArgs({"--preview", Spool + "/dangling.png"});
  EXPECT_EQ(preview.ExitCode, 66);
  EXPECT_NE(preview.Stderr.find("leads to no file, and no file is made through it"),
            std::string::npos)
      << preview.Stderr;
  PlantLink(Spool + "/dangling.pdf", nowhere, getuid());
  RunResult print = RunPrinting(Spool + "/dangling.pdf", "pdf", {"--print"});
  EXPECT_EQ(print.ExitCode, 5);
  EXPECT_NE(print.Stderr.find("the link " + Spool + "/dangling.pdf leads to no file"),
            std::string::npos)
      << print.Stderr;
  EXPECT_FALSE(access(nowhere.c_str(), F_OK) == 0);
}

TEST_F(WrittenFileTrust, TrustedLinksAreFollowedAndStayLinks) {
  // Links of this user, and a link of the other user in a folder of that user's: that user
  // could have replaced the file anyway.
  const std::string theirs = Folder + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(chown(theirs.c_str(), OtherUser, static_cast<gid_t>(-1)), 0);
  struct Case {
    std::string Link;
    uid_t Owner;
  };
  const Case cases[] = {{Spool + "/mine.png", getuid()}, {theirs + "/theirs.png", OtherUser}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    const std::string picture = Folder + "/picture-" + std::to_string(c.Owner);
    WriteTextFile(picture, "old\n");
    PlantLink(c.Link, picture, c.Owner);
    RunResult preview = RunWithArgs({"--preview", c.Link});
    EXPECT_EQ(preview.ExitCode, 0) << preview.Stderr;
    struct stat info {};
    ASSERT_EQ(lstat(c.Link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(picture).substr(1, 3), "PNG");
  }
}

TEST_F(WrittenFileTrust, TheRunsOwnFilesAreNeitherItsPrinterNorItsPreview) {
  const std::string form = Folder + "/form.toml";
  const std::string list = Folder + "/list.png";
  const std::string formText = "lines = [\"kept\"]\n";
  WriteTextFile(form, formText);
  WriteTextFile(list, "A\n");
  PlantLink(Folder + "/form-link.png", form, getuid());
  PlantLink(Folder + "/printers-link.png", Printers, getuid());
  // The printers file as the printer: its labels were appended to it, and the next run could not
  // read it.
  for (const FileLanguage& language : FileLanguages) {
    SCOPED_TRACE(language.Name);
    RunResult print = RunPrinting(Printers, language.Name, {"--print"});
    EXPECT_EQ(print.ExitCode, 5);
    EXPECT_NE(print.Stderr.find("the printer is the printers file"), std::string::npos)
        << print.Stderr;
    EXPECT_EQ(ReadFile(Printers), PrintersText);
  }
  struct Case {
    std::vector<std::string> Args;
    const char* Says;
  };
  const Case cases[] = {
      {{"--list", list, "--preview", list}, "the preview would replace the list"},
      {{"--preview", Folder + "/form-link.png", form}, "the preview would replace the form file"},
      {{"--preview", Folder + "/printers-link.png"}, "the preview would replace the printers file"},
  };
  const std::string printersText = ReadFile(Printers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Says);
    RunOptions options;
    options.Args = {"--printers", Printers};
    options.Args.insert(options.Args.end(), c.Args.begin(), c.Args.end());
    RunResult preview = RunToEnd(options);
    EXPECT_EQ(preview.ExitCode, 64);
    EXPECT_NE(preview.Stderr.find(c.Says), std::string::npos) << preview.Stderr;
  }
  EXPECT_EQ(ReadFile(form), formText);
  EXPECT_EQ(ReadFile(list), "A\n");
  EXPECT_EQ(ReadFile(Printers), printersText);
  EXPECT_TRUE(HiddenFiles(Folder).empty());
}

TEST_F(WrittenFileTrust, APreviewGoesOnlyToARegularFileOrANewName) {
  const std::string fifo = Folder + "/fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PlantLink(Folder + "/device.png", "/dev/full", getuid());
  ASSERT_EQ(mkdir((Folder + "/folder.png").c_str(), 0755), 0);
  struct Case {
    std::string Path;
    const char* Says;
  };
  const Case cases[] = {{fifo, "a FIFO takes no preview"},
                        {Folder + "/device.png", "a character device takes no preview"},
                        {Folder + "/folder.png", "a folder takes no preview"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    RunResult preview = RunWithArgs({"--preview", c.Path});
    EXPECT_EQ(preview.ExitCode, 64);
    EXPECT_NE(preview.Stderr.find(c.Says), std::string::npos) << preview.Stderr;
  }
  struct stat info {};
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(HiddenFiles(Folder).empty());
}

// A run killed with its temporary file open (a signal without a handler, kill -9) leaves it
// behind; the next run that writes the same file removes it, and leaves one of a live run alone.
TEST_F(WrittenFileTrust, AKilledRunsTemporaryFileIsRemovedByTheNextRun) {
  const std::string picture = Folder + "/labels.png";
  const std::string document = Folder + "/labels.pdf";
  WriteTextFile(Printers, "[LPT1]\ntarget = \"" + document +
                              "\"\nlanguage = \"pdf\"\nstock = \"zebra-4x1\"\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Name;          // the file written
    std::vector<int> Signals;  // that end the run where it stands (a print handles SIGALRM)
  };
  const Case cases[] = {
      {{"--preview", picture}, "labels.png", {SIGQUIT, SIGUSR1, SIGALRM, SIGKILL}},
      {{"--printers", Printers, "--print"}, "labels.pdf", {SIGQUIT, SIGUSR1, SIGKILL}}};
  for (const Case& c : cases) {
    const std::string alive = "." + c.Name + ".stikwell-" + std::to_string(getpid()) + "-a1b2c3";
    WriteTextFile(Folder + "/" + alive, "a live run's\n");
    for (int signal : c.Signals) {
      SCOPED_TRACE(c.Name + " " + std::to_string(signal));
      {
        FsyncGate gate(Folder, STIKWELL_FSYNC_GATE_LIBRARY);
        PtyOptions options;
        options.Args = c.Args;
        gate.Arm(options);
        PtySession session(options);
        ASSERT_TRUE(gate.WaitUntilHeld(session)) << session.Screen();
        session.Signal(signal);
        ASSERT_TRUE(session.WaitForExit(GuardMs));
        EXPECT_EQ(session.ExitCode(), 128 + signal);
      }
      EXPECT_EQ(HiddenFiles(Folder).size(), 2u);
      RunOptions options;
      options.Args = c.Args;
      RunResult next = RunToEnd(options);
      EXPECT_EQ(next.ExitCode, 0) << next.Stderr;
      EXPECT_EQ(HiddenFiles(Folder), std::vector<std::string>{alive});
    }
    std::remove((Folder + "/" + alive).c_str());
  }
}

TEST_F(WrittenFileTrust, AFileSizeLimitEndsAPreviewWithTheReportAndLeavesNothing) {
  const std::string form = Folder + "/form.toml";
  WriteTextFile(form,
                "lines = [\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\", \"b\", \"c\", \"d\", \"e\"]\n"
                "columns = 9\namount = 99\n");
  RunOptions options;
  options.Args = {"--preview", Folder + "/labels.png", form};
  options.FileSizeLimit = 2048;
  RunResult preview = RunToEnd(options);
  EXPECT_EQ(preview.ExitCode, 73);
  EXPECT_EQ(preview.Signal, 0);
  EXPECT_NE(preview.Stderr.find("labels.png: File too large"), std::string::npos) << preview.Stderr;
  EXPECT_FALSE(access((Folder + "/labels.png").c_str(), F_OK) == 0);
  EXPECT_TRUE(HiddenFiles(Folder).empty());
}

}  // namespace
