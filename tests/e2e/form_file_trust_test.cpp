// A form file that the form on the terminal keeps can be trusted: a save never goes through a
// link planted after the start or owned by a stranger, never overwrites a change made elsewhere
// or by a second run, never writes a value that came only from an option, never writes a
// read-only form, and finishes before an ending signal takes effect, leaving no temporary file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/form_text.h"
#include "support/fsync_gate.h"
#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/pty/pty_session.h"

namespace {

const std::string Enter = "\r";

// A user id that is neither the test's nor root's.
constexpr uid_t Stranger = 65534;

class FormFileTrust : public ScratchFolderTest {
 protected:
  // Options that run the form in Folder with args.
  PtyOptions InFolder(std::vector<std::string> args) const {
    PtyOptions options;
    options.Args = std::move(args);
    options.WorkingDirectory = Folder;
    return options;
  }

  // The names in Folder of the temporary files that saves write.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(".stikwell-form-", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Starts the form on form.toml with the gate armed and types keys, whose save then waits in
  // fsync at the gate; false when it never got there.
  bool StartSaveHeldAtGate(FsyncGate& gate, const std::string& keys,
                           std::unique_ptr<PtySession>& session) const {
    PtyOptions options = InFolder({"form.toml"});
    gate.Arm(options);
    session = std::make_unique<PtySession>(options);
    if (!session->WaitForText("Quit and exit to DOS", GuardMs)) return false;
    session->Send(keys);
    return gate.WaitUntilHeld(*session);
  }

  const std::string Form = Folder + "/form.toml";
};

// Waits until the form is on the screen.
bool WaitForForm(PtySession& session) {
  return session.WaitForText("Quit and exit to DOS", GuardMs);
}

// Quits the form and expects it to end well.
void QuitForm(PtySession& session) {
  session.Send("Q");
  ASSERT_TRUE(session.WaitForExit(GuardMs)) << session.Screen();
  EXPECT_EQ(session.ExitCode(), 0);
}

TEST_F(FormFileTrust, ALinkPlantedAfterTheStartIsNotSavedThrough) {
  const std::string victim = Folder + "/victim.toml";
  WriteTextFile(Form, "lines = [\"mine\"]\n");
  WriteTextFile(victim, "# not a form of this run\n");
  PtySession session(InFolder({"form.toml"}));
  ASSERT_TRUE(WaitForForm(session));
  // Another user swaps the form for a link to a file of theirs (or of root's).
  ASSERT_EQ(unlink(Form.c_str()), 0);
  ASSERT_EQ(symlink("victim.toml", Form.c_str()), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(Form.c_str(), Stranger, Stranger), 0);
  }
  session.Send("1changed" + Enter);
  ASSERT_TRUE(session.WaitForText("Cannot save form.toml: it was replaced by a link", GuardMs))
      << session.Screen();
  EXPECT_EQ(ReadFile(victim), "# not a form of this run\n");
  struct stat info {};
  ASSERT_EQ(lstat(Form.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  QuitForm(session);
}

TEST_F(FormFileTrust, ALinkIsFollowedOnlyWhenItsOwnerIsTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link another owner needs root";
  // A folder others may write in, holding a link to the real form; the link's owner is a
  // stranger, and the folder is root's or the stranger's.
  struct Case {
    uid_t FolderOwner;
    bool Followed;
  };
  const Case cases[] = {{0, false}, {Stranger, true}};
  for (const Case& c : cases) {
    const std::string shared = Folder + "/shared";
    const std::string target = Folder + "/target.toml";
    std::filesystem::remove_all(shared);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(chown(shared.c_str(), c.FolderOwner, c.FolderOwner), 0);
    WriteTextFile(target, "amount = 3\n");
    ASSERT_EQ(symlink("../target.toml", (shared + "/form.toml").c_str()), 0);
    ASSERT_EQ(lchown((shared + "/form.toml").c_str(), Stranger, Stranger), 0);
    PtySession session(InFolder({"shared/form.toml"}));
    if (!c.Followed) {
      ASSERT_TRUE(session.WaitForExit(GuardMs)) << session.Screen();
      EXPECT_EQ(session.ExitCode(), 66);
      EXPECT_NE(session.Screen().find("owned by another user"), std::string::npos)
          << session.Screen();
      EXPECT_EQ(ReadFile(target), "amount = 3\n");
      continue;
    }
    ASSERT_TRUE(session.WaitForText("Amount to print:   [3    ]", GuardMs)) << session.Screen();
    session.Send("1followed" + Enter);
    ASSERT_TRUE(WaitUntil(session, [&] {
      return ReadFile(target).find("followed") != std::string::npos;
    })) << session.Screen();
    QuitForm(session);
  }
}

TEST_F(FormFileTrust, ASecondRunOnAFormInUseIsRefusedAcrossSaves) {
  WriteTextFile(Form, "lines = [\"first\"]\n");
  PtySession first(InFolder({"form.toml"}));
  ASSERT_TRUE(WaitForForm(first));
  // Twice: before any save, and after a save has renamed a new file over the form.
  for (const char* change : {"", "1saved\r"}) {
    if (*change != '\0') {
      first.Send(change);
      ASSERT_TRUE(
          WaitUntil(first, [&] { return ReadFile(Form).find("saved") != std::string::npos; }));
    }
    PtySession second(InFolder({"form.toml"}));
    ASSERT_TRUE(second.WaitForExit(GuardMs)) << second.Screen();
    EXPECT_EQ(second.ExitCode(), 75) << change;
    EXPECT_NE(second.Screen().find("form.toml: already open in another run of stikwell"),
              std::string::npos)
        << second.Screen();
  }
  QuitForm(first);
  PtySession after(InFolder({"form.toml"}));
  ASSERT_TRUE(after.WaitForText("[saved", GuardMs)) << after.Screen();
  QuitForm(after);
}

TEST_F(FormFileTrust, AChangeMadeElsewhereIsNeverOverwritten) {
  struct Case {
    const char* Name;
    bool Rename;  // as editors save: a new file renamed over the form; else written in place
  };
  const Case cases[] = {{"written in place", false}, {"renamed over", true}};
  const std::string edited = "lines = [\"edited by hand\", \"elsewhere\"]\n";
  for (const Case& c : cases) {
    WriteTextFile(Form, "lines = [\"start\"]\n");
    PtySession session(InFolder({"form.toml"}));
    ASSERT_TRUE(WaitForForm(session));
    if (c.Rename) {
      WriteTextFile(Folder + "/edit.tmp", edited);
      ASSERT_EQ(std::rename((Folder + "/edit.tmp").c_str(), Form.c_str()), 0);
    } else {
      WriteTextFile(Form, edited);
    }
    session.Send("1mine" + Enter);
    ASSERT_TRUE(session.WaitForText("form.toml changed on disk; not saved", GuardMs))
        << c.Name << "\n"
        << session.Screen();
    EXPECT_EQ(ReadFile(Form), edited) << c.Name;
    QuitForm(session);
  }
}

TEST_F(FormFileTrust, FieldOptionsAreForThisRunOnly) {
  WriteTextFile(Form, "lines = [\"file 1\", \"file 2\"]\ncolumns = 2\namount = 5\n");
  PtySession session(
      InFolder({"--line2", "from option", "--columns", "3", "--amount", "9", "form.toml"}));
  ASSERT_TRUE(session.WaitForText("[from option", GuardMs)) << session.Screen();
  struct Step {
    std::string Keys;
    std::string Saved;
  };
  const Step steps[] = {
      // A change elsewhere saves the file's values around it, not the options'.
      {"4four" + Enter, FormText("\"file 1\", \"file 2\", \"\", \"four\", \"\"", 2, 1, 5, "LPT1")},
      // A field that came from an option and is then changed in the form is saved.
      {"64" + Enter, FormText("\"file 1\", \"file 2\", \"\", \"four\", \"\"", 4, 1, 5, "LPT1")},
  };
  for (const Step& step : steps) {
    session.Send(step.Keys);
    ASSERT_TRUE(WaitUntil(session, [&] { return ReadFile(Form) == step.Saved; }))
        << step.Keys << "\n"
        << ReadFile(Form);
  }
  QuitForm(session);

  // Columns and start are saved together when the file's other value would not fit the change.
  WriteTextFile(Form, "columns = 1\nstart = 9\n");
  PtySession pair(InFolder({"--start", "1", "form.toml"}));
  ASSERT_TRUE(WaitForForm(pair));
  pair.Send("69" + Enter);
  const std::string saved = FormText("\"\", \"\", \"\", \"\", \"\"", 9, 1, 1, "LPT1");
  ASSERT_TRUE(WaitUntil(pair, [&] { return ReadFile(Form) == saved; })) << ReadFile(Form);
  QuitForm(pair);
}

TEST_F(FormFileTrust, AReadOnlyFormIsUsedAndNeverWritten) {
  const std::string text = "lines = [\"kept\"]\n";
  WriteTextFile(Form, text);
  ASSERT_EQ(chmod(Form.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(stat(Form.c_str(), &before), 0);
  PtySession session(InFolder({"form.toml"}));
  ASSERT_TRUE(session.WaitForText("[kept", GuardMs)) << session.Screen();
  session.Send("1new" + Enter);
  ASSERT_TRUE(session.WaitForText("form.toml is read-only; changes are not saved", GuardMs))
      << session.Screen();
  session.Send("2more" + Enter);
  ASSERT_TRUE(session.WaitForText("[more", GuardMs));
  QuitForm(session);
  struct stat after {};
  ASSERT_EQ(stat(Form.c_str(), &after), 0);
  EXPECT_EQ(ReadFile(Form), text);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
}

TEST_F(FormFileTrust, TheFormFileIsNeverItsOwnPrinter) {
  const std::string text = "lines = [\"kept\"]\n";
  WriteTextFile(Form, text);
  PtyOptions options = InFolder({"form.toml"});
  options.Env = {{"STIKWELL_LPT1", "form.toml"}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText("[kept", GuardMs)) << session.Screen();
  session.Send("P");
  ASSERT_TRUE(session.WaitForExit(GuardMs)) << session.Screen();
  EXPECT_EQ(session.ExitCode(), 5);
  EXPECT_NE(session.Screen().find("stikwell: form.toml: the printer is the form file"),
            std::string::npos)
      << session.Screen();
  EXPECT_EQ(ReadFile(Form), text);
}

TEST_F(FormFileTrust, AnEndingSignalTakesEffectOnceTheSaveIsDone) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    WriteTextFile(Form, "amount = 2\n");
    FsyncGate gate(Folder, STIKWELL_FSYNC_GATE_LIBRARY);
    std::unique_ptr<PtySession> session;
    ASSERT_TRUE(StartSaveHeldAtGate(gate, "1saved" + Enter, session)) << session->Screen();
    const pid_t pid = session->Pid();
    EXPECT_TRUE(SignalBlocked(pid, signal)) << signal;
    session->Signal(signal);
    ASSERT_TRUE(WaitUntil(*session, [&] { return SignalPending(pid, signal); })) << signal;
    gate.Release();
    ASSERT_TRUE(session->WaitForExit(GuardMs));
    EXPECT_EQ(session->ExitCode(), 128 + signal);
    EXPECT_EQ(ReadFile(Form), FormText("\"saved\", \"\", \"\", \"\", \"\"", 1, 1, 2, "LPT1"));
    EXPECT_TRUE(TemporaryFiles().empty());
    ExpectTerminalRestored(*session);
  }
}

TEST_F(FormFileTrust, TheTemporaryFileOfAKilledRunIsRemovedAtTheNextStart) {
  WriteTextFile(Form, "lines = [\"before\"]\n");
  // A temporary file whose run is still alive (this test's process) is not touched.
  const std::string alive = ".stikwell-form-" + std::to_string(getpid()) + "-a1b2c3";
  WriteTextFile(Folder + "/" + alive, "half a save\n");
  {
    FsyncGate gate(Folder, STIKWELL_FSYNC_GATE_LIBRARY);
    std::unique_ptr<PtySession> session;
    ASSERT_TRUE(StartSaveHeldAtGate(gate, "1lost" + Enter, session)) << session->Screen();
    session->Signal(SIGKILL);
    ASSERT_TRUE(session->WaitForExit(GuardMs));
  }
  ASSERT_EQ(TemporaryFiles().size(), 2u);
  EXPECT_EQ(ReadFile(Form), "lines = [\"before\"]\n");
  PtySession next(InFolder({"form.toml"}));
  ASSERT_TRUE(next.WaitForText("[before", GuardMs)) << next.Screen();
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{alive});
  QuitForm(next);
}

}  // namespace
