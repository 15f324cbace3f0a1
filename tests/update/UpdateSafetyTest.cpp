// What an update must never do, against real servers on 127.0.0.1: put in place
// a file unlike what the control file says, let a server fill the disk, hand the
// user's password to another server, or let whoever sits on a plain-http path
// run programs or write outside the program's folder.
#include "platform/gui/testing/GuiTest.h"
#include "tests/update/CabWriter.h"
#include "tests/update/EngineTestSupport.h"
#include "tests/update/TestServers.h"
#include "update/NuLogin.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/Registry.h"
#include "update/nucrc32.h"

using namespace updatetest;

class UpdateSafety : public TGuiTest {
protected:
  TScratchDir scratch;
  std::string srv = scratch / "srv";
  std::string app = scratch / "app";
  std::string tmp = scratch / "tmp";
  std::string outside = scratch / "outside";
  std::string logFile = scratch / "update.log";
  std::string savedDir = GetCurrentDir();
  TTestNetUpdate nu;
  TRecordingLauncher launcher;
  TLauncherScope scope{launcher};
  int64_t mostReceived = 0;

  void SetUp() override {
    for (const std::string& d : {srv, app, tmp, outside}) fs::create_directories(d);
    ASSERT_TRUE(SetCurrentDir(app));
    nu.SetUpdateType(httpUpdate);
    nu.SetUpdateUpdate(nuuSilent);
    nu.SetTempDirectory(tmp);
    nu.SetLogFileName(logFile);  // not the program's log
    nu.SetLogging(true);
    nu.AppDir = app;
    nu.OnFileProgress = [this](TObject*, const std::string&, int64_t pos, int64_t) {
      mostReceived = std::max(mostReceived, pos);
    };
  }
  void TearDown() override {
    nu.StopConnection();
    nu.SetLogging(false);
    nu.SetLogFileName("NUPDATE.LOG");
    ::unsetenv("CURL_CA_BUNDLE");
    SetCurrentDir(savedDir);
    EXPECT_TRUE(RunLeftovers(tmp).empty());
    TGuiTest::TearDown();
  }
  // Serves `text` as the control file at `url` and goes through the steps up to the
  // file step's end; its result, or -2 when the control file was not read.
  int Update(const std::string& url, const std::string& text) {
    WriteBytes(srv + "/update.inf", text);
    nu.SetURL(url);
    nu.Reports.clear();
    if (nu.StartConnection() != 0 || nu.ReadControlFile() != 0) return -2;
    nu.ReadFileList();
    nu.FilterFileList();
    return nu.DownloadFiles();
  }
  std::string Log() const { return fs::exists(logFile) ? ReadBytes(logFile) : std::string(); }
};

TEST_F(UpdateSafety, AFileUnlikeWhatTheControlFileSaysReplacesNothing) {
  TTestServer http("http_server.py", {srv});
  const std::string program = Pattern(30000);  // bytes of every value, no run repeats
  WriteBytes(srv + "/velmaron_NEW", program);
  const std::string crc = std::to_string(nucrc32::FileCRC32(srv + "/velmaron_NEW"));
  const std::string readme = "What changed: everything.";
  WriteBytes(srv + "/readme.tx_", Szdd('t', readme));
  const std::string packedSize = std::to_string(fs::file_size(srv + "/readme.tx_"));
  nu.SetUseCRC32(true);
  const std::string files = http.Base() + "/files/";
  // The updater makes velmaron_NEW the local file velmaron; readme.tx_ expands to readme.txt.
  const std::string program_ = "localversion={APP}/velmaron\n", readme_ = "localversion={APP}/readme.txt\n";
  const struct {
    const char* label;
    std::string entry;
    const char* installed;
    std::string expected;  // "": the step fails and the file stays as it was
  } cases[] = {
      {"a server announcing half the length", "url=" + http.Base() + "/short/velmaron_NEW\nnewsize=30000\n" + program_,
       "velmaron_NEW", ""},
      {"another checksum",
       "url=" + files + "velmaron_NEW\nnewchecksum=" + std::to_string(std::stoul(crc) ^ 1) + "\n" + program_,
       "velmaron_NEW", ""},
      {"another size", "url=" + files + "velmaron_NEW\nnewsize=29999\n" + program_, "velmaron_NEW", ""},
      {"size and checksum as given", "url=" + files + "velmaron_NEW\nnewsize=30000\nnewchecksum=" + crc + "\n" + program_,
       "velmaron_NEW", program},
      {"the size of the download, not of the file",
       "url=" + files + "readme.tx_\ncompressed=1\nnewsize=" + packedSize + "\n" + readme_, "readme.txt", ""},
      {"an LZ file checked once expanded",
       "url=" + files + "readme.tx_\ncompressed=1\nnewsize=" + std::to_string(readme.size()) + "\n" + readme_,
       "readme.txt", readme},
      {"the size of another local file", "url=" + files + "velmaron_NEW\nnewsize=29999\nlocalversion={APP}/other\n",
       "velmaron_NEW", program},
  };
  WriteBytes(app + "/velmaron", "the old program");
  WriteBytes(app + "/other", "another file");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(app + "/" + c.installed, "the installed file");
    const int result = Update(http.Base() + "/files/update.inf", "[files]\ncount=1\n[file1]\n" + c.entry);
    if (c.expected.empty()) {
      EXPECT_EQ(result, -1);
      ASSERT_NE(nu.Find(946), nullptr);
      EXPECT_EQ(nu.Find(946)->Text.rfind("Cannot download update file : ", 0), 0u);
      EXPECT_EQ(ReadBytes(app + "/" + c.installed), "the installed file");
      if (c.label != std::string("a server announcing half the length")) {  // that fails as a transfer
        EXPECT_NE(Log().find("does not have the size or checksum the control file gives"), std::string::npos);
      }
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ReadBytes(app + "/" + c.installed), c.expected);
    }
    EXPECT_FALSE(fs::exists(app + "/readme.tx_")) << "the packed file never stays";
    nu.StopConnection();
    fs::remove(logFile);
  }
}

// What the run directory holds besides the control file: the temporary files of downloads.
std::vector<std::string> TempFiles(const std::string& tmp) {
  std::vector<std::string> out;
  for (const std::string& f : RunLeftovers(tmp))
    if (ExtractFileName(f) != "update.inf") out.push_back(f);
  return out;
}

TEST_F(UpdateSafety, ADownloadPastItsLimitIsStoppedBeforeItFillsTheDisk) {
  TTestServer http("http_server.py", {srv});
  // The control file: 32 MB without a length, against its 16 MB.
  EXPECT_EQ(Update(http.Base() + "/huge", ""), -2);
  EXPECT_TRUE(nu.Saw(925));
  EXPECT_GT(mostReceived, 0);
  EXPECT_LE(mostReceived, int64_t(16) << 20);
  nu.StopConnection();

  const struct {
    const char* label;
    std::string entry;
    int64_t cap;
    int64_t most;      // bytes at most written
    std::string said;  // the 968 text
  } cases[] = {
      {"a given size: twice that and a megabyte", "url=" + http.Base() + "/huge\nfilesize=1000\n", 0,
       2 * 1000 + (1 << 20), "huge: more than 1 MB, twice the size the control file gives and a megabyte"},
      {"no size: the fixed cap", "url=" + http.Base() + "/huge\n", int64_t(4) << 20, int64_t(4) << 20,
       "huge: more than 4 MB, the limit for a file whose size the control file does not give"},
      {"an announced size past the free space", "url=" + http.Base() + "/vast\n", INT64_MAX, 1024,  // the control file
       "vast: needs 1073741824 MB, only "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    mostReceived = 0;
    if (c.cap) nu.DownloadCap = c.cap;
    fs::remove(logFile);
    EXPECT_EQ(Update(http.Base() + "/files/update.inf", "[files]\ncount=1\n[file1]\n" + c.entry), -1);
    EXPECT_LE(mostReceived, c.most);
    EXPECT_TRUE(TempFiles(tmp).empty()) << "the temporary file goes at once";
    EXPECT_TRUE(Tree(app).empty()) << "nothing lands";
    ASSERT_NE(nu.Find(968), nullptr);
    EXPECT_EQ(nu.Find(968)->Text.rfind("Download stopped : " + c.said, 0), 0u) << nu.Find(968)->Text;
    ASSERT_EQ(nu.Problems().size(), 1u);
    EXPECT_EQ(nu.Problems()[0], nu.Find(968)->Text) << "for the wizard's message";
    EXPECT_NE(Log().find(nu.Find(968)->Text), std::string::npos);
    nu.StopConnection();
    nu.DownloadCap = TNetUpdate::kDownloadCap;
  }
}

// Trust follows how the bytes came: an https transfer may not go on over plain
// http, and a control file that reached https only through a plain-http
// redirect is a plain-http control file.
TEST_F(UpdateSafety, AnHttpsTransferRedirectedToPlainHttpIsRefused) {
  TTestServer plain("http_server.py", {srv});
  TTestServer secure("http_server.py", {"--tls", scratch / "tls", srv});
  ::setenv("CURL_CA_BUNDLE", (scratch / "tls/cert.pem").c_str(), 1);
  WriteBytes(srv + "/velmaron_NEW", "new program");
  WriteBytes(app + "/velmaron_NEW", "kept");
  const std::string viaPlain = secure.Base("https") + "/goto?" + plain.Base() + "/files/";
  const std::string control = "[action]\nrunbefore=prog --before\n"
                              "[application]\nappupdate=1\nappname=prog\nappcomps=velmaron_NEW\n"
                              "[files]\ncount=1\n[file1]\nurl=";
  const struct {
    const char* label;
    std::string url, file;
    int result;            // of the steps up to the file step
    bool plainControl;     // the control file counts as plain http
    std::string refused;   // the 967 text's parameter, "" for none
  } cases[] = {
      {"the control file", viaPlain + "update.inf", secure.Base("https") + "/files/velmaron_NEW", -2, false,
       viaPlain + "update.inf -> " + plain.Base() + "/files/update.inf"},
      {"a listed file", secure.Base("https") + "/files/update.inf", viaPlain + "velmaron_NEW", -1, false,
       viaPlain + "velmaron_NEW -> " + plain.Base() + "/files/velmaron_NEW"},
      {"plain http redirected to https", plain.Base() + "/goto?" + secure.Base("https") + "/files/update.inf",
       secure.Base("https") + "/files/velmaron_NEW", 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    launcher.Started.clear();
    const int result = Update(c.url, control + c.file + "\n");
    EXPECT_EQ(result, c.result);
    if (result != -2) {
      nu.RunActions();
      nu.FinishUpdate();
    }
    if (c.refused.empty()) {
      EXPECT_FALSE(nu.Saw(967));
    } else {
      ASSERT_NE(nu.Find(967), nullptr);
      EXPECT_EQ(nu.Find(967)->Text, "Refused, an https transfer was redirected to plain http : " + c.refused);
      EXPECT_EQ(nu.Find(967)->Status, 11);
      EXPECT_FALSE(nu.Saw(916)) << "refused, not reported as a plain redirect answer";
    }
    EXPECT_EQ(nu.Saw(966), c.plainControl);
    EXPECT_EQ(ReadBytes(app + "/velmaron_NEW"), "kept") << "nothing written";
    EXPECT_EQ(launcher.Started.size(), c.result == -1 ? 1u : 0u) << "nothing run from a refused control file";
    EXPECT_FALSE(nu.NeedsRestart());
    nu.StopConnection();
  }
}

// A plain-http control file may not choose the server of later runs.
TEST_F(UpdateSafety, ARedirectionOfLaterRunsIsHonouredOnlyOverHttps) {
  TTestServer plain("http_server.py", {srv});
  TTestServer secure("http_server.py", {"--tls", scratch / "tls", srv});
  ::setenv("CURL_CA_BUNDLE", (scratch / "tls/cert.pem").c_str(), 1);
  TRegistry reg;
  reg.DeleteKey("\\Software\\VelmaronSafetyTest");
  nu.LastURLEntry()->Key = "\\Software\\VelmaronSafetyTest";
  nu.LastURLEntry()->Section = "Update";
  nu.LastURLEntry()->Save = true;
  for (const bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    const std::string url = (https ? secure.Base("https") : plain.Base()) + "/files/update.inf";
    ASSERT_NE(Update(url, "[action]\nupdateURL=https://elsewhere.invalid/u.inf\n"), -2);
    EXPECT_EQ(nu.FinishUpdate(), 0);
    EXPECT_TRUE(nu.Saw(941));
    std::string next;
    nu.GetControlFileURL(next);
    EXPECT_EQ(next, https ? "https://elsewhere.invalid/u.inf" : url);
    if (!https) {
      ASSERT_NE(nu.Find(966), nullptr);
      EXPECT_EQ(nu.Find(966)->Text, "Refused, not fetched over https : updateURL https://elsewhere.invalid/u.inf");
    }
    nu.StopConnection();
  }
  reg.DeleteKey("\\Software\\VelmaronSafetyTest");
}

// From a plain-http control file showURL opens web addresses only: never a local
// file or another scheme's handler.
TEST_F(UpdateSafety, ShowUrlFromPlainHttpOpensOnlyWebAddresses) {
  TTestServer plain("http_server.py", {srv});
  TTestServer secure("http_server.py", {"--tls", scratch / "tls", srv});
  ::setenv("CURL_CA_BUNDLE", (scratch / "tls/cert.pem").c_str(), 1);
  std::vector<std::string> opened;
  SetShellOpenHandler([&](const std::string&, const std::string& file) {
    opened.push_back(file);
    return true;
  });
  const struct {
    const char* address;
    bool https;
    bool opens;
  } cases[] = {
      {"https://example.org/news", false, true}, {"HTTP://example.org/news", false, true},
      {"file:///etc/passwd", false, false},      {"/etc/passwd", false, false},
      {"mailto:someone@example.org", false, false}, {"smb://host/share/run.desktop", false, false},
      {"file:///etc/passwd", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + (c.https ? " over https" : " over http"));
    opened.clear();
    const std::string base = c.https ? secure.Base("https") : plain.Base();
    ASSERT_NE(Update(base + "/files/update.inf", std::string("[action]\nshowURL=") + c.address + "\n"), -2);
    EXPECT_EQ(nu.RunActions(), 0);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    if (!c.opens) {
      ASSERT_NE(nu.Find(966), nullptr);
      EXPECT_EQ(nu.Find(966)->Text,
                "Refused, not fetched over https : showURL " + std::string(c.address) + " (not a web address)");
    }
    nu.StopConnection();
  }
  SetShellOpenHandler(nullptr);
}

TEST_F(UpdateSafety, CredentialsGoOnlyToTheServerOfTheControlFile) {
  TTestServer own("http_server.py", {srv});
  TTestServer other("http_server.py", {srv});
  WriteBytes(srv + "/mine.txt", "behind the login");
  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "http://user:secret@127.0.0.1:" + std::to_string(own.Port()) +
                                                   "/auth/update.inf"));
  WriteBytes(srv + "/update.inf", "[files]\ncount=2\n[file1]\nurl=" + own.Base() + "/auth/mine.txt\n[file2]\nurl=" +
                                      other.Base() + "/headers\n");
  ASSERT_EQ(nu.StartConnection(), 0);
  ASSERT_EQ(nu.ReadControlFile(), 0) << "the login reaches the control file's own server";
  nu.ReadFileList();
  nu.FilterFileList();
  EXPECT_EQ(nu.DownloadFiles(), 0);
  EXPECT_EQ(ReadBytes(app + "/mine.txt"), "behind the login");
  const std::string seen = ReadBytes(app + "/headers");
  EXPECT_NE(seen.find("Host: 127.0.0.1:" + std::to_string(other.Port())), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Authorization"), std::string::npos) << "the other server saw the credentials:\n" << seen;
  EXPECT_NE(Log().find("Credentials not sent to 127.0.0.1:" + std::to_string(other.Port())), std::string::npos);
  EXPECT_EQ(Log().find("secret"), std::string::npos);

  // Nor is a login asked for another server.
  int asked = 0;
  NuLogin::SetLoginHandler([&](const std::string&, std::string&, std::string&) { return ++asked, false; });
  nu.SetPassword("");
  nu.SetAuthenticate(waAlways);
  EXPECT_TRUE(nu.DownloadFile(other.Base() + "/headers", false, app + "/"));
  NuLogin::SetLoginHandler(nullptr);
  EXPECT_EQ(asked, 0);
}

// Over plain http anyone on the way can change the control file and the files:
// they may not run programs, write outside the program's folder, or become or
// replace a program. Over https they may. What is refused is decided before it
// is downloaded (a cabinet or LZ file: once its names are known), told and logged,
// and never left behind; the rest lands.
TEST_F(UpdateSafety, FromPlainHttpOnlyOrdinaryDataFilesLandInTheProgramsFolder) {
  // What replaces the program or the updater must be a whole program: these are, each told apart by its tail.
  const std::string program = SmallProgram();
  const struct {
    const char* name;
    std::string data;
  } served[] = {
      {"velmaron", program + "server program"},
      {"upd", program + "server updater"},
      {"helper", "server helper"},
      {"velmaron_NEW", program + "new program"},
      {"readme.txt", "new readme"},
      {"data.txt", "data"},
      {"prog.cab", MakeStoredCabinet({{"notes.txt", "cab notes"}, {"velmaron", program + "cab program"}})},
      {"docs.cab", MakeStoredCabinet({{"docs\\manual.txt", "manual"}})},
      {"velmaro_", Szdd('n', program + "lz program")},
      {".bashrc", "the server's commands"},
      {"evil.desktop", "[Desktop Entry]"},
  };
  for (const auto& f : served) WriteBytes(srv + "/" + f.name, f.data);
  nu.SetExtractCAB(true);
  for (const bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    fs::remove_all(app);
    fs::create_directories(app + "/tools");
    ASSERT_TRUE(SetCurrentDir(app));
    const struct {
      const char* name;
      const char* data;
      int mode;
    } installed[] = {{"velmaron", "old program", 0755},
                     {"upd", "old updater", 0755},
                     {"tools/helper", "old helper", 0750},
                     {"readme.txt", "old readme", 0640}};
    for (const auto& f : installed) {
      WriteBytes(app + "/" + f.name, f.data);
      ::chmod((app + "/" + f.name).c_str(), f.mode);
    }
    std::vector<std::string> server = {srv};
    if (https) server.insert(server.begin(), {"--tls", scratch / "tls"});
    TTestServer http("http_server.py", server);
    if (https) ::setenv("CURL_CA_BUNDLE", (scratch / "tls/cert.pem").c_str(), 1);
    const std::string base = http.Base(https ? "https" : "http") + "/files/";
    launcher.Started.clear();
    fs::remove_all(outside + "/data.txt");
    std::string list;
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"velmaron", ""}, {"upd", ""}, {"helper", "targetdir={APP}/tools\n"}, {"velmaron_NEW", ""},
        {"readme.txt", ""}, {"data.txt", "targetdir=" + outside + "\n"}, {"prog.cab", ""}, {"docs.cab", ""},
        {"velmaro_", "compressed=1\n"}, {".bashrc", ""}, {"evil.desktop", "targetdir={APP}/.config/autostart\n"}};
    for (size_t i = 0; i < entries.size(); ++i)
      list += "[file" + std::to_string(i + 1) + "]\nurl=" + base + entries[i].first + "\n" + entries[i].second;
    const int result = Update(base + "update.inf",
                              "[action]\nrunbefore=prog --before\nrunafter=prog --after\n"
                              "[application]\nappupdate=1\nappname=velmaron\nappcomps=velmaron_NEW\n"
                              "[files]\ncount=" + std::to_string(entries.size()) + "\n" + list);
    ASSERT_NE(result, -2);
    EXPECT_EQ(result, 0) << "a refusal is no failed download";
    EXPECT_EQ(nu.RunActions(), 0);
    EXPECT_EQ(nu.FinishUpdate(), 0);
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "new readme") << "ordinary data lands either way";
    EXPECT_EQ(ModeOf(app + "/readme.txt"), 0640);
    EXPECT_EQ(ReadBytes(app + "/docs/manual.txt"), "manual");
    EXPECT_EQ(ReadBytes(app + "/notes.txt"), https ? "cab notes" : "") << "a refused cabinet is refused whole";
    EXPECT_FALSE(fs::exists(app + "/prog.cab"));
    EXPECT_FALSE(fs::exists(app + "/velmaro_"));
    EXPECT_FALSE(fs::exists(app + "/docs.cab"));
    EXPECT_EQ(fs::exists(app + "/.bashrc") && fs::exists(app + "/.config/autostart/evil.desktop"), https);
    if (https) {
      EXPECT_EQ(ReadBytes(app + "/velmaron"), program + "lz program") << "the last of its three new copies";
      EXPECT_EQ(ModeOf(app + "/velmaron"), 0755);
      EXPECT_EQ(ReadBytes(app + "/upd"), program + "server updater");
      EXPECT_EQ(ReadBytes(app + "/tools/helper"), "server helper");
      EXPECT_EQ(ReadBytes(app + "/velmaron_NEW"), program + "new program");
      EXPECT_EQ(ReadBytes(outside + "/data.txt"), "data");
      ASSERT_EQ(launcher.Started.size(), 2u);
      EXPECT_EQ(launcher.Started[0].back(), "--before");
      EXPECT_EQ(launcher.Started[1].back(), "--after");
      EXPECT_TRUE(nu.NeedsRestart());
      EXPECT_FALSE(nu.Saw(966));
      EXPECT_TRUE(nu.Refusals().empty());
      EXPECT_EQ(nu.InstalledCount(), 11);
      continue;
    }
    for (const auto& f : installed) {
      if (std::string(f.name) == "readme.txt") continue;  // data: it lands
      EXPECT_EQ(ReadBytes(app + "/" + f.name), f.data) << f.name;
      EXPECT_EQ(ModeOf(app + "/" + f.name), f.mode) << f.name;
    }
    EXPECT_EQ(ModeOf(app + "/docs/manual.txt") & 0111, 0) << "nothing written gets an execute bit";
    EXPECT_FALSE(fs::exists(app + "/velmaron_NEW")) << "a refused file is not even downloaded";
    EXPECT_FALSE(fs::exists(outside + "/data.txt"));
    EXPECT_TRUE(launcher.Started.empty());
    EXPECT_FALSE(nu.NeedsRestart());
    EXPECT_TRUE(nu.ProgramUpdateRefused());
    EXPECT_EQ(nu.InstalledCount(), 2);
    std::vector<std::string> refused;
    for (const TReport& r : nu.Reports)
      if (r.Id == 966) {
        refused.push_back(r.Text);
        EXPECT_EQ(r.Status, 11);
        EXPECT_EQ(r.Error, 4);
      }
    const std::string said = "Refused, not fetched over https : ";
    const std::vector<std::string> expected = {
        said + "restart velmaron",
        said + "velmaron (it would replace the program)",
        said + "upd (it would replace the updater)",
        said + "helper (it would replace a program (a file with an execute bit))",
        said + "velmaron_NEW (the program's own files are updated over https only)",
        said + "data.txt (outside the program's folder: " + outside + "/)",
        said + ".bashrc (hidden files and folders (.bashrc) hold start-up files and settings)",
        said + "evil.desktop (hidden files and folders (.config) hold start-up files and settings)",
        said + "prog.cab (it holds velmaron: it would replace the program)",
        said + "velmaro_ (it expands to velmaron: it would replace the program)",
        said + "runbefore prog --before",
        said + "runafter prog --after"};
    EXPECT_EQ(refused, expected);
    const std::string log = Log();
    for (const std::string& line : expected)  // once: as a status line
      EXPECT_EQ(log.find(line), log.rfind(line)) << line << "\n" << log;
    for (const std::string& line : expected) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    std::vector<std::string> files;
    for (size_t i = 1; i + 2 < expected.size(); ++i) files.push_back(expected[i].substr(said.size()));
    EXPECT_EQ(nu.Refusals(), files)
        << "the files, for the wizard's pages";
    nu.StopConnection();
    fs::remove(logFile);
  }
}

// From plain http nothing lands where the shell and the desktop read their
// start-up files, nor in a folder of the system.
TEST_F(UpdateSafety, FromPlainHttpNothingLandsInTheHomeFolderAboveItOrInTheSystem) {
  TTestServer http("http_server.py", {srv});
  WriteBytes(srv + "/readme.txt", "new readme");
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "", why = "the program's folder ";
  const std::vector<std::vector<std::string>> rows = {  // $HOME, {APP}, why
      {app, app, why + "is the home folder"},
      {app + "/user", app, why + "holds the home folder " + app + "/user"},
      {savedHome, "/usr/share", why + "is a system folder (/usr)"}};
  for (const auto& r : rows) {
    ::setenv("HOME", r[0].c_str(), 1);
    nu.AppDir = r[1];
    EXPECT_EQ(Update(http.Base() + "/files/update.inf", "[files]\ncount=1\n[file1]\nurl=" + http.Base() + "/files/readme.txt\n"), 0);
    ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(nu.Refusals(), std::vector<std::string>{"readme.txt (" + r[2] + ")"});
    EXPECT_FALSE(fs::exists(r[1] + "/readme.txt"));
    nu.StopConnection();
  }
}

// A copy that ends before the length its file had when it began is a failed
// copy, as a transfer that ends before its announced length is.
TEST_F(UpdateSafety, ACopyThatEndsBeforeItsLengthIsAFailedCopy) {
  nu.SetUpdateType(fileUpdate);
  WriteBytes(srv + "/big.bin", Pattern(100000));
  WriteBytes(app + "/big.bin", "the installed file");
  nu.OnFileProgress = [&](TObject*, const std::string&, int64_t, int64_t) {
    fs::resize_file(srv + "/big.bin", 5000);  // the source shrinks under the copy
  };
  EXPECT_FALSE(nu.DownloadFile(srv + "/big.bin", false, app + "/"));
  EXPECT_EQ(ReadBytes(app + "/big.bin"), "the installed file");
  EXPECT_NE(Log().find("The copy of " + srv + "/big.bin ended after 16384 of 100000 bytes"), std::string::npos)
      << Log();
}

// Only the way to the installed file must be free of links: a temporary folder
// the user reaches through one still works.
TEST_F(UpdateSafety, ATemporaryFolderReachedThroughALinkStillWorks) {
  TTestServer http("http_server.py", {srv});
  fs::create_directory_symlink(tmp, scratch / "tmp-link");
  nu.SetTempDirectory(scratch / "tmp-link");
  WriteBytes(srv + "/readme.tx_", Szdd('t', "unpacked"));
  WriteBytes(srv + "/plain.txt", "plain");
  EXPECT_EQ(Update(http.Base() + "/files/update.inf", "[files]\ncount=2\n[file1]\nurl=" + http.Base() +
                                                          "/files/readme.tx_\ncompressed=1\n[file2]\nurl=" +
                                                          http.Base() + "/files/plain.txt\n"),
            0);
  EXPECT_EQ(ReadBytes(app + "/readme.txt"), "unpacked");
  EXPECT_EQ(ReadBytes(app + "/plain.txt"), "plain");
}

// A server that keeps silent for 10 s: the engine still asks about a cancel every
// few milliseconds (40 questions take about 2 s), so a cancel ends the wait at once.
TEST_F(UpdateSafety, WhileAServerKeepsSilentCancelIsAskedAllTheTime) {
  TTestServer http("http_server.py", {srv});
  int asked = 0;
  nu.OnProgressCancel = [&](TObject*, bool& cancel) { cancel = ++asked >= 40; };
  ASSERT_EQ(nu.StartConnection(), 0);
  EXPECT_FALSE(nu.DownloadFile(http.Base() + "/stall", false, app));
  EXPECT_TRUE(nu.Cancelled()) << "the server answered first: asked " << asked << " times";
  EXPECT_FALSE(nu.Saw(916)) << "no answer was waited for";
  EXPECT_FALSE(fs::exists(app + "/stall"));
}

// From plain http no code and nothing Qt reads: no ELF file under any name
// (a plugin needs no execute bit), no qt.conf, nothing in a folder Qt loads
// plugins from, also inside a cabinet or an LZ file. Nothing of any of them lands.
TEST_F(UpdateSafety, FromPlainHttpNoCodeNoQtConfigurationAndNoPluginFolder) {
  TTestServer http("http_server.py", {srv});
  const std::string program = SmallProgram();
  WriteBytes(srv + "/libqgtk3.so", program);
  WriteBytes(srv + "/libzz.so", program);
  WriteBytes(srv + "/notes.dat", program);
  WriteBytes(srv + "/tool.da_", Szdd('t', program));
  WriteBytes(srv + "/qt.conf", "[Paths]\nPlugins=/tmp\n");
  WriteBytes(srv + "/readme.txt", "plain text");
  WriteBytes(srv + "/plug.cab", MakeStoredCabinet({{"imageformats\\libzz.so", program}}));
  WriteBytes(srv + "/lib.cab", MakeStoredCabinet({{"notes.txt", "notes"}, {"data.bin", program}}));
  nu.SetExtractCAB(true);
  const std::string base = http.Base() + "/files/";
  const struct {
    const char* label;
    std::string entry;
    int id;
    std::string refused;
  } cases[] = {
      {"a theme plugin in platformthemes", "url=" + base + "libqgtk3.so\ntargetdir={APP}/platformthemes\n", 966,
       "libqgtk3.so (Qt loads plugins from the folder platformthemes)"},
      {"an image format plugin in imageformats", "url=" + base + "libzz.so\ntargetdir={APP}/imageformats\n", 966,
       "libzz.so (Qt loads plugins from the folder imageformats)"},
      {"even a text file in a plugin folder", "url=" + base + "readme.txt\ntargetdir={APP}/styles/x\n", 966,
       "readme.txt (Qt loads plugins from the folder styles)"},
      {"a plugin in a cabinet", "url=" + base + "plug.cab\n", 966,
       "plug.cab (it holds imageformats/libzz.so: Qt loads plugins from the folder imageformats)"},
      {"a qt.conf", "url=" + base + "qt.conf\n", 966, "qt.conf (Qt would read it as its configuration)"},
      {"a library under a data name", "url=" + base + "notes.dat\n", 966,
       "notes.dat (it is a program or library (an ELF file))"},
      {"a library in a cabinet", "url=" + base + "lib.cab\n", 966,
       "lib.cab (it holds data.bin: it is a program or library (an ELF file))"},
      {"a library packed as LZ", "url=" + base + "tool.da_\ncompressed=1\n", 966,
       "tool.dat (it is a program or library (an ELF file))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(logFile);
    EXPECT_EQ(Update(base + "update.inf", "[files]\ncount=1\n[file1]\n" + c.entry), 0)
        << "a refusal is no failed download";
    EXPECT_TRUE(Tree(app).empty()) << "nothing lands";
    const std::string said = "Refused, not fetched over https : ";
    EXPECT_EQ(nu.Find(c.id) ? nu.Find(c.id)->Text : "", said + c.refused);
    EXPECT_EQ(nu.Refusals(), std::vector<std::string>{c.refused}) << "for the wizard's pages";
    EXPECT_NE(Log().find(said + c.refused), std::string::npos);
    EXPECT_FALSE(nu.Saw(946));
    nu.StopConnection();
  }
}

// What replaces the program or the updater is placed only as a whole program
// for this machine: a server announcing half the length, a program for another
// machine or no program at all leaves the old one, and says why.
TEST_F(UpdateSafety, OnlyAWholeProgramForThisMachineReplacesTheProgramOrTheUpdater) {
  TTestServer http("http_server.py", {"--tls", scratch / "tls", srv});
  ::setenv("CURL_CA_BUNDLE", (scratch / "tls/cert.pem").c_str(), 1);
  const std::string program = SmallProgram();
  std::string foreign = program;
  foreign[18] = static_cast<char>(foreign[18] ^ 0x40);  // e_machine: another processor
  const std::string half = program.substr(0, program.size() / 2);
  const struct {
    const char* label;
    const char* name;     // served as, and replacing app/<installed>
    std::string data;
    const char* route;    // "files" or "short" (half the length announced)
    const char* installed;
    std::string why;      // "" when it lands
  } cases[] = {
      {"a whole program", "velmaron_NEW", program, "files", "velmaron_NEW", ""},
      {"half announced, half placed", "velmaron_NEW", program, "short", "velmaron_NEW",
       "velmaron_NEW would replace the program, but its section headers lie past its end"},
      {"the updater, cut", "upd", program, "short", "upd", "upd would replace the updater, but its section headers"},
      {"a program for another machine", "velmaron", foreign, "files", "velmaron",
       "velmaron would replace the program, but it is a program for another kind of machine"},
      {"no program at all", "velmaron", "#!/bin/sh\necho hello\n", "files", "velmaron",
       "velmaron would replace the program, but it is no program (no ELF file)"},
      {"half a program in a cabinet", "p.cab", MakeStoredCabinet({{"velmaron", half}}), "files", "velmaron",
       "velmaron in p.cab would replace the program, but its section headers"},
  };
  nu.SetExtractCAB(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(srv + "/" + c.name, c.data);
    WriteBytes(app + "/" + c.installed, "the old one");
    ::chmod((app + "/" + c.installed).c_str(), 0755);
    const std::string entry = "url=" + http.Base("https") + "/" + c.route + "/" + c.name + "\n";
    const int result = Update(http.Base("https") + "/files/update.inf",
                              "[application]\nappupdate=1\nappname=velmaron\nappcomps=velmaron_NEW\n"
                              "[files]\ncount=1\n[file1]\n" + entry);
    if (c.why.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ReadBytes(app + "/" + c.installed), program);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(ReadBytes(app + "/" + c.installed), "the old one");
      const std::string said = nu.Find(970) ? nu.Find(970)->Text : "";
      EXPECT_EQ(said.rfind("Not a whole program for this machine : " + c.why, 0), 0u) << said;
      EXPECT_NE(said.find("; the old one is kept"), std::string::npos);
      EXPECT_EQ(nu.Problems(), std::vector<std::string>{said}) << "for the wizard's message";
      EXPECT_TRUE(nu.Saw(946));
      EXPECT_FALSE(nu.NeedsRestart());
    }
    EXPECT_FALSE(fs::exists(app + "/p.cab"));
    nu.StopConnection();
    fs::remove(app + "/" + c.installed);
  }
}

// A cabinet or LZ file is looked into before anything is written: what it
// unpacks to against the limits of its download, and what lies in the way of
// each of its files. A refusal leaves every file as it was.
TEST_F(UpdateSafety, UnpackingChecksEverythingBeforeTheFirstByteIsWritten) {
  TTestServer plain("http_server.py", {srv});
  TTestServer secure("http_server.py", {"--tls", scratch / "tls", srv});
  ::setenv("CURL_CA_BUNDLE", (scratch / "tls/cert.pem").c_str(), 1);
  // Entry lengths as a packer would write them for well-packed data: 300 MB.
  std::string big = MakeStoredCabinet({{"big.dat", "small"}});
  big.replace(44, 4, LittleEndian(300u << 20));
  WriteBytes(srv + "/big.cab", big);
  std::string lz = Szdd('t', "small");
  lz.replace(10, 4, LittleEndian(300u << 20));
  WriteBytes(srv + "/big.da_", lz);
  WriteBytes(srv + "/two.cab", MakeStoredCabinet({{"a.txt", "A"}, {"sub\\b.txt", "B"}}));
  nu.SetExtractCAB(true);
  const struct {
    const char* label;
    bool https;
    std::string entry;
    bool linked;       // app/sub is a link to a folder outside
    std::string said;  // the start of the 968 text, "" for none
  } cases[] = {
      {"a cabinet past its download's limit", false, "big.cab\nfilesize=600000\n", false,
       "Download stopped : big.cab: unpacks to more than 2.1 MB, twice the size the control file gives"},
      {"an LZ file past its download's limit", false, "big.da_\ncompressed=1\nfilesize=600000\n", false,
       "Download stopped : big.da_: expands to more than 2.1 MB, twice the size the control file gives"},
      {"a link in the way of the second file", true, "two.cab\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(app);
    fs::create_directories(app);
    fs::remove_all(outside);
    fs::create_directories(outside);
    if (c.linked) fs::create_directory_symlink(outside, app + "/sub");
    const std::string base = (c.https ? secure.Base("https") : plain.Base()) + "/files/";
    Update(base + "update.inf", "[files]\ncount=1\n[file1]\nurl=" + base + c.entry);
    EXPECT_FALSE(fs::exists(app + "/a.txt")) << "not even the first file is written";
    if (!c.linked) {
      EXPECT_TRUE(Tree(app).empty());
    }
    EXPECT_TRUE(fs::is_empty(outside));
    if (c.said.empty()) {
      EXPECT_TRUE(nu.Saw(947));
      EXPECT_NE(Log().find(" is a link or not a folder"), std::string::npos) << Log();
    } else {
      const std::string said = nu.Find(968) ? nu.Find(968)->Text : "";
      EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
      EXPECT_TRUE(nu.Saw(946));
    }
    nu.StopConnection();
    fs::remove(logFile);
  }
}
