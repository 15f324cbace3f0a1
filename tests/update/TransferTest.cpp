// Downloads against real servers on 127.0.0.1 (HTTP with Basic authentication
// and fault routes, FTP passive and active) and by file copy. Every failing
// case leaves the target as it was and no temporary file behind.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "platform/gui/testing/GuiTest.h"
#include "tests/update/CabWriter.h"
#include "tests/update/EngineTestSupport.h"
#include "tests/update/TestServers.h"
#include "update/NuBase64.h"
#include "update/NuLogin.h"

using namespace updatetest;

namespace {

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

class Transfers : public TGuiTest {
protected:
  TScratchDir scratch;
  std::string root = scratch / "srv";
  std::string work = scratch / "work/";
  std::string tmp = scratch / "tmp";
  std::string payload = Pattern(10000);
  TTestNetUpdate nu;

  void SetUp() override {
    fs::create_directories(root + "/sub");
    fs::create_directories(work);
    fs::create_directories(tmp);
    WriteBytes(root + "/new.bin", payload);
    WriteBytes(root + "/sub/file.bin", payload.substr(0, 777));
    nu.SetUpdateType(httpUpdate);
    nu.SetTempDirectory(tmp);
  }
  void TearDown() override {
    NuLogin::SetLoginHandler(nullptr);
    nu.StopConnection();
    EXPECT_TRUE(RunLeftovers(tmp).empty());
    TGuiTest::TearDown();
  }
  // A failed download: the target keeps its bytes and nothing is left in the run directory.
  void ExpectFailedAndIntact(const std::string& url, const std::string& name) {
    WriteBytes(work + name, "precious");
    EXPECT_FALSE(nu.DownloadFile(url, false, work)) << url;
    EXPECT_EQ(ReadBytes(work + name), "precious") << url;
    EXPECT_TRUE(RunLeftovers(tmp).empty()) << url;
  }
};

TEST_F(Transfers, HttpDownloadReplacesTheTargetAtOnceKeepingItsMode) {
  TTestServer http("http_server.py", {root});
  WriteBytes(work + "new.bin", "old");
  ::chmod((work + "new.bin").c_str(), 0750);
  ASSERT_EQ(nu.StartConnection(), 0);
  EXPECT_EQ(nu.Ids(), (std::vector<int>{918, 921}));
  std::vector<std::pair<int64_t, int64_t>> progress;
  nu.OnFileProgress = [&](TObject*, const std::string& file, int64_t pos, int64_t size) {
    EXPECT_EQ(file, work + "new.bin");
    progress.emplace_back(pos, size);
  };
  std::vector<std::string> downloaded;
  nu.OnFileDownloaded = [&](TObject*, const std::string& file) { downloaded.push_back(file); };
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/files/new.bin", false, work));
  EXPECT_EQ(ReadBytes(work + "new.bin"), payload);
  EXPECT_EQ(ModeOf(work + "new.bin"), 0750) << "the replaced file's mode stays";
  EXPECT_EQ(downloaded, (std::vector<std::string>{work + "new.bin"}));
  ASSERT_GE(progress.size(), 3u) << "blocks of at most 4096 bytes";
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back(), std::make_pair(int64_t{10000}, int64_t{10000}));
  EXPECT_TRUE(RunLeftovers(tmp).empty());

  nu.OnFileProgress = nullptr;
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/redirect/sub/file.bin?x=1#y", false, work));
  EXPECT_EQ(ReadBytes(work + "file.bin"), payload.substr(0, 777)) << "a 302 is followed; query and fragment cut";
  EXPECT_EQ(ModeOf(work + "file.bin"), static_cast<int>(NewFileMode()));
}

TEST_F(Transfers, FailedHttpAnswersLeaveTheTargetAlone) {
  TTestServer http("http_server.py", {root});
  ASSERT_EQ(nu.StartConnection(), 0);
  struct Row {
    const char* path;
    const char* name;
    int report;  // 0: none beyond the download's own
    int error;
  } rows[] = {
      {"/status/404", "404", 916, 404},
      {"/files/missing.bin", "missing.bin", 916, 404},
      {"/status/500", "500", 916, 500},
      {"/truncated", "truncated", 0, 0},     // fewer bytes than announced
      {"/short/new.bin", "new.bin", 0, 0},   // more bytes than announced
      {"/empty", "empty", 0, 0},             // nothing at all
      {"/redirect-ftp", "redirect-ftp", 916, 302},  // redirects lead to http only
  };
  for (const Row& r : rows) {
    nu.Reports.clear();
    ExpectFailedAndIntact(http.Base() + r.path, r.name);
    if (r.report) {
      const TReport* rep = nu.Find(r.report);
      ASSERT_NE(rep, nullptr) << r.path;
      EXPECT_EQ(rep->Text, "Http status : " + std::to_string(r.error)) << r.path;
      EXPECT_EQ(rep->Status, 6);
      EXPECT_EQ(rep->Error, r.error);
    }
  }
  EXPECT_FALSE(nu.DownloadFile(http.Base() + "/empty", false, work + "fresh/"));
  EXPECT_FALSE(fs::exists(work + "fresh/empty")) << "an empty answer creates no file";

  // A write that fails (a full disk) raises the input/output error, after the temporary is gone.
  WriteBytes(work + "new.bin", "precious");
  rlimit was{}, small{};
  ::getrlimit(RLIMIT_FSIZE, &was);
  small = was;
  small.rlim_cur = 4096;
  ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(nu.DownloadFile(http.Base() + "/files/new.bin", false, work), EInOutError);
  ::setrlimit(RLIMIT_FSIZE, &was);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(ReadBytes(work + "new.bin"), "precious");
  EXPECT_TRUE(RunLeftovers(tmp).empty());

  nu.SetHTTPKeepAliveAuthentication(true);  // what came after the body waits in a kept connection
  ASSERT_EQ(nu.StartConnection(), 0);
  ExpectFailedAndIntact(http.Base() + "/short/new.bin", "new.bin");

  nu.Reports.clear();
  ExpectFailedAndIntact("http://127.0.0.1:1/files/new.bin", "new.bin");
  EXPECT_TRUE(nu.Saw(917)) << "a server that cannot be reached";
}

TEST_F(Transfers, NamesThatAreNoFileNamesFail) {
  TTestServer http("http_server.py", {root});
  ASSERT_EQ(nu.StartConnection(), 0);
  for (const char* path : {"/files/", "/files/.", "/files/..", "/files/..?x", "/files/sub/.#frag"}) {
    nu.Reports.clear();
    EXPECT_FALSE(nu.DownloadFile(http.Base() + path, false, work)) << path;
    EXPECT_TRUE(nu.Saw(917)) << path;
  }
  nu.OnFileNameFromURL = [](TObject*, const std::string&, std::string& name) { name = "../escaped.bin"; };
  EXPECT_FALSE(nu.DownloadFile(http.Base() + "/files/new.bin", false, work));
  EXPECT_FALSE(fs::exists(scratch / "escaped.bin"));
  EXPECT_EQ(Tree(work), std::vector<std::string>{});
}

TEST_F(Transfers, BasicAuthorizationIsSentExactlyAsGiven) {
  TTestServer http("http_server.py", {root, "user", "secret"});
  ASSERT_EQ(nu.StartConnection(), 0);
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/headers", false, work));
  EXPECT_EQ(ReadBytes(work + "headers").find("Authorization"), std::string::npos) << "none without credentials";
  EXPECT_NE(ReadBytes(work + "headers").find("Pragma: no-cache"), std::string::npos);
  nu.SetUserID("user");
  nu.SetPassword("secret");
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/headers", false, work));
  EXPECT_NE(ReadBytes(work + "headers").find("Authorization: Basic dXNlcjpzZWNyZXQ=\n"), std::string::npos);
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/auth/new.bin", false, work));
  EXPECT_EQ(ReadBytes(work + "new.bin"), payload);
}

TEST_F(Transfers, LoginAfter401UntilRightOrCancelled) {
  TTestServer http("http_server.py", {root, "user", "secret"});
  std::vector<std::string> captions;
  std::vector<std::pair<std::string, std::string>> answers = {{"user", "wrong"}, {"user", "secret"}};
  NuLogin::SetLoginHandler([&](const std::string& caption, std::string& user, std::string& password) {
    captions.push_back(caption);
    if (captions.size() > answers.size()) return false;
    user = answers[captions.size() - 1].first;
    password = answers[captions.size() - 1].second;
    return true;
  });
  nu.SetAuthenticate(waAuto);
  ASSERT_EQ(nu.StartConnection(), 0);
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/auth/new.bin", false, work));
  EXPECT_EQ(ReadBytes(work + "new.bin"), payload);
  const std::string caption = "Connect to 127.0.0.1:" + std::to_string(http.Port());
  EXPECT_EQ(captions, (std::vector<std::string>{caption, caption}));
  EXPECT_EQ(nu.UserID(), "user");
  EXPECT_EQ(nu.Password(), "secret");

  // Wrong answers are asked for again until the user cancels.
  nu.SetPassword("stale");
  captions.clear();
  answers = {{"user", "no"}, {"user", "nope"}};
  nu.Reports.clear();
  ExpectFailedAndIntact(http.Base() + "/auth/sub/file.bin", "file.bin");
  EXPECT_EQ(captions.size(), 3u);
  ASSERT_TRUE(nu.Saw(956));
  EXPECT_EQ(nu.Find(956)->Text, "Authentication cancelled");
  EXPECT_FALSE(nu.Saw(916));
}

TEST_F(Transfers, LoginFirstWhenAlwaysAskedAndNeverWhenNot) {
  TTestServer http("http_server.py", {root, "user", "secret"});
  int asked = 0;
  NuLogin::SetLoginHandler([&](const std::string&, std::string&, std::string&) {
    ++asked;
    return false;
  });
  ASSERT_EQ(nu.StartConnection(), 0);
  nu.SetAuthenticate(waNever);
  ExpectFailedAndIntact(http.Base() + "/auth/new.bin", "new.bin");
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(nu.Saw(916));
  EXPECT_EQ(nu.Find(916)->Error, 401);

  nu.SetAuthenticate(waAlways);
  nu.Reports.clear();
  ExpectFailedAndIntact(http.Base() + "/files/new.bin", "new.bin");
  EXPECT_EQ(asked, 1) << "asked before the first request";
  EXPECT_EQ(nu.Ids(), (std::vector<int>{915, 956}));
}

TEST_F(Transfers, CancelDuringATransferStopsItAndKeepsTheTarget) {
  TTestServer http("http_server.py", {root});
  ASSERT_EQ(nu.StartConnection(), 0);
  int blocks = 0;
  nu.OnProgressCancel = [&](TObject*, bool& cancel) { cancel = ++blocks >= 3; };
  ExpectFailedAndIntact(http.Base() + "/slow", "slow");
  EXPECT_TRUE(nu.Cancelled());
  EXPECT_TRUE(nu.Saw(964));
  // The next download that runs to its end clears the flag.
  nu.OnProgressCancel = nullptr;
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/files/new.bin", false, work));
  EXPECT_FALSE(nu.Cancelled());
}

TEST_F(Transfers, ClosingDuringATransferActsOnlyWhenItHasReturned) {
  TTestServer http("http_server.py", {root});
  ASSERT_EQ(nu.StartConnection(), 0);
  int blocks = 0;
  nu.OnFileProgress = [&](TObject*, const std::string&, int64_t, int64_t) {
    if (++blocks == 2) {
      nu.StopConnection();  // as a window closing while the transfer runs
      EXPECT_FALSE(nu.Saw(949)) << "nothing is closed under the running transfer";
    }
  };
  ExpectFailedAndIntact(http.Base() + "/slow", "slow");
  EXPECT_TRUE(nu.Saw(949));
  nu.Reports.clear();
  EXPECT_FALSE(nu.DownloadFile(http.Base() + "/files/new.bin", false, work)) << "the session is gone";
  EXPECT_TRUE(nu.Saw(917));
}

TEST_F(Transfers, NothingStartsAnotherTransferWhileOneRuns) {
  TTestServer http("http_server.py", {root});
  ASSERT_EQ(nu.StartConnection(), 0);
  int blocks = 0;
  nu.OnFileProgress = [&](TObject*, const std::string&, int64_t, int64_t) {
    if (++blocks != 1) return;
    // As a window might, from inside the transfer.
    EXPECT_FALSE(nu.DownloadFile(http.Base() + "/files/sub/file.bin", false, work));
    EXPECT_NE(nu.StartConnection(), 0);
    EXPECT_EQ(nu.ConnectHost(), -1);
    nu.PostUpdateInfo()->Server = "127.0.0.1:" + std::to_string(http.Port());
    nu.PostUpdateInfo()->Action = "/post";
    nu.DoPostUpdateInfo();
    EXPECT_EQ(nu.PostUpdateInfo()->Result, "");
  };
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/files/new.bin", false, work));
  EXPECT_EQ(ReadBytes(work + "new.bin"), payload);
  EXPECT_FALSE(fs::exists(work + "file.bin"));
  nu.OnFileProgress = nullptr;
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/files/sub/file.bin", false, work)) << "the session is still usable";
}

// With no proxy named the system's settings hold, as curl reads them; the post
// uses them whatever proxy is named.
TEST_F(Transfers, WithNoProxyNamedTheSystemsProxyCarriesTheRequests) {
  TTestServer proxy("http_server.py", {root});
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
  nu.SetProxyUserID("puser");  // the login goes to the system's proxy as to a named one
  nu.SetProxyPassword("ppass");
  ASSERT_EQ(nu.StartConnection(), 0);
  const bool got = nu.DownloadFile("http://update.invalid/headers", false, work);
  nu.SetProxy("127.0.0.1:1");  // the run's named proxy, which the post does not take
  EXPECT_EQ(nu.StartConnection(), 0);
  nu.PostUpdateInfo()->Server = "post.invalid";
  nu.PostUpdateInfo()->Action = "/post";
  nu.PostUpdateInfo()->Data = "a=1";
  nu.DoPostUpdateInfo();
  ::unsetenv("http_proxy");
  ASSERT_TRUE(got);
  EXPECT_NE(ReadBytes(work + "headers").find("Host: update.invalid"), std::string::npos) << "asked of the proxy";
  EXPECT_NE(ReadBytes(work + "headers").find("Proxy-Authorization: Basic " + NuBase64::Base64Encode("puser:ppass")),
            std::string::npos);
  EXPECT_EQ(nu.PostUpdateInfo()->Result, "application/x-www-form-urlencoded|a=1");
}

TEST_F(Transfers, ProxyCredentialsGoToTheProxyNeverIntoTexts) {
  TTestServer proxy("http_server.py", {root});
  nu.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
  nu.SetProxyUserID("puser");
  nu.SetProxyPassword("ppass");
  nu.SetLogging(true);
  nu.SetLogFileName(scratch / "update.log");
  ASSERT_EQ(nu.StartConnection(), 0);
  ASSERT_TRUE(nu.DownloadFile("http://update.invalid/headers", false, work));
  const std::string headers = ReadBytes(work + "headers");
  EXPECT_NE(headers.find("Proxy-Authorization: Basic " + NuBase64::Base64Encode("puser:ppass")), std::string::npos);
  EXPECT_NE(headers.find("Host: update.invalid"), std::string::npos);

  // User information in a URL is used, never shown.
  ASSERT_TRUE(nu.DownloadFile("http://someone:topsecret@update.invalid/files/new.bin", false, work));
  const std::string shown = nu.AllTexts() + ReadBytes(scratch / "update.log");
  for (const char* secret : {"puser", "ppass", "someone", "topsecret"})
    EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
  EXPECT_NE(shown.find("Download : http://update.invalid/files/new.bin"), std::string::npos);
  EXPECT_EQ(ModeOf(scratch / "update.log"), 0600);
  nu.SetLogging(false);  // nothing of a test goes to the program's own log
  nu.SetLogFileName("NUPDATE.LOG");
}

TEST_F(Transfers, FtpPassiveAndActiveFromTheFtpDirectory) {
  // Many servers refuse SIZE, some a listing too: the file is fetched all the same.
  for (const char* refused : {"", "SIZE", "SIZE,LIST"}) {
    TTestServer ftp("ftp_server.py", {root, "user", "secret", refused});
    for (bool passive : {true, false}) {
      for (bool login : {false, true}) {
        SCOPED_TRACE(std::string("refused ") + refused + (passive ? " passive" : " active") +
                     (login ? " login" : " anonymous"));
        nu.SetUpdateType(ftpUpdate);
        nu.SetHost("127.0.0.1");
        nu.SetPort(ftp.Port());
        nu.SetFTPPassive(passive);
        nu.SetFTPDirectory("sub");
        nu.SetUserID(login ? "user" : "");
        nu.SetPassword(login ? "secret" : "");
        ASSERT_EQ(nu.StartConnection(), 0);
        nu.Reports.clear();
        ASSERT_EQ(nu.ConnectHost(), 0);
        EXPECT_EQ(nu.Reports.at(0).Text, "Connect to host : 127.0.0.1");
        // Only the name of the URL counts: the file comes from the FTP directory.
        ASSERT_TRUE(nu.DownloadFile("ftp://elsewhere.invalid/other/file.bin", false, work));
        EXPECT_EQ(ReadBytes(work + "file.bin"), payload.substr(0, 777));
        nu.Reports.clear();
        ExpectFailedAndIntact("ftp://h/missing.bin", "missing.bin");
        ASSERT_TRUE(nu.Saw(917));
        EXPECT_EQ(nu.Find(917)->Text, "File not found : ftp://h/missing.bin") << "the address, not only the name";
        nu.Reports.clear();
        nu.StopConnection();
        EXPECT_EQ(nu.Ids(), (std::vector<int>{954, 949, 949}));
        fs::remove(work + "file.bin");
      }
    }
    nu.SetUserID("user");
    nu.SetPassword("wrong");
    ASSERT_EQ(nu.StartConnection(), 0);
    EXPECT_EQ(nu.ConnectHost(), -1);
    ExpectFailedAndIntact("ftp://h/file.bin", "file.bin");
  }
}

TEST_F(Transfers, FileTransportCopiesThroughTheRunDirectory) {
  nu.SetUpdateType(fileUpdate);
  ASSERT_EQ(nu.StartConnection(), 0);
  EXPECT_TRUE(nu.Reports.empty()) << "no connection for files";
  ASSERT_TRUE(nu.DownloadFile(root + "/new.bin", false, work));
  EXPECT_EQ(ReadBytes(work + "new.bin"), payload);
  ASSERT_TRUE(nu.DownloadFile(root + "\\sub\\file.bin", false, work + "renamed.bin")) << "a target naming the file";
  EXPECT_EQ(ReadBytes(work + "renamed.bin"), payload.substr(0, 777));
  fs::create_directories(root + "/with space");
  WriteBytes(root + "/with space/a b.txt", "spaced");
  ASSERT_TRUE(nu.DownloadFile("file://" + root + "/with%20space/a%20b.txt", false, work));
  EXPECT_EQ(ReadBytes(work + "a b.txt"), "spaced");

  WriteBytes(root + "/zero.bin", "");
  struct Row {
    std::string source;
    std::string target;
    int report, status, error;
  } rows[] = {
      {root + "/none.bin", work, 913, 2, 1},
      {root + "/zero.bin", work, 914, 10, 2},
      {root + "/sub", work, 913, 2, 1},  // a directory is no file
      {work + "new.bin", work + "new.bin", 912, 10, 3},
  };
  for (const Row& r : rows) {
    nu.Reports.clear();
    const std::string before = ReadBytes(work + "new.bin");
    EXPECT_FALSE(nu.DownloadFile(r.source, false, r.target)) << r.source;
    const TReport* rep = nu.Find(r.report);
    ASSERT_NE(rep, nullptr) << r.source;
    EXPECT_EQ(rep->Status, r.status);
    EXPECT_EQ(rep->Error, r.error);
    EXPECT_EQ(ReadBytes(work + "new.bin"), before);
  }

  // Cancelled after the first block of 16384 bytes.
  WriteBytes(root + "/big.bin", Pattern(100000));
  WriteBytes(work + "big.bin", "precious");
  int blocks = 0;
  nu.OnFileProgress = [&](TObject*, const std::string& file, int64_t pos, int64_t size) {
    EXPECT_EQ(file, root + "/big.bin");
    EXPECT_EQ(pos, 16384);
    EXPECT_EQ(size, 100000);
    ++blocks;
  };
  nu.OnProgressCancel = [](TObject*, bool& cancel) { cancel = true; };
  EXPECT_FALSE(nu.DownloadFile(root + "/big.bin", false, work));
  EXPECT_EQ(blocks, 1);
  EXPECT_TRUE(nu.Cancelled());
  EXPECT_EQ(ReadBytes(work + "big.bin"), "precious");
  EXPECT_TRUE(RunLeftovers(tmp).empty());
}

TEST_F(Transfers, CompressedFilesAreUnpackedOnceInTheirFolder) {
  nu.SetUpdateType(fileUpdate);
  ASSERT_EQ(nu.StartConnection(), 0);
  const std::string tool = Pattern(5000);  // the packer spoils very small files
  WriteBytes(root + "/tool.exe", tool);
  ASSERT_EQ(Shell("cd '" + root + "' && mscompress tool.exe"), 0) << "mscompress must be installed (tools/deps.sh)";
  ASSERT_TRUE(fs::exists(root + "/tool.exe_"));
  ASSERT_TRUE(nu.DownloadFile(root + "/tool.exe_", true, work));
  EXPECT_EQ(ReadBytes(work + "tool.exe"), tool);
  EXPECT_FALSE(fs::exists(work + "tool.exe_")) << "the compressed copy goes";

  WriteBytes(root + "/data.cab", MakeStoredCabinet({{"inner\\a.txt", "A"}, {"b.txt", "B"}}));
  nu.Reports.clear();
  ASSERT_TRUE(nu.DownloadFile(root + "/data.cab", true, work));
  EXPECT_EQ(ReadBytes(work + "inner/a.txt"), "A");
  EXPECT_EQ(ReadBytes(work + "b.txt"), "B");
  EXPECT_FALSE(fs::exists(work + "data.cab"));
  EXPECT_TRUE(nu.Saw(965));
  EXPECT_FALSE(nu.Saw(947));

  nu.SetKeepIntermediateFiles(true);
  WriteBytes(root + "/plain.txt", "not compressed at all");
  ASSERT_TRUE(nu.DownloadFile(root + "/plain.txt", true, work));
  EXPECT_EQ(ReadBytes(work + "plain.txt"), "not compressed at all") << "a file that is not LZ stays as it is";
  ASSERT_TRUE(nu.DownloadFile(root + "/data.cab", true, work));
  EXPECT_TRUE(fs::exists(work + "data.cab")) << "kept when asked";
}

TEST_F(Transfers, AnotherFileSystemIsCopiedBesideTheTargetAndRenamed) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system at /dev/shm";
  std::string shm = "/dev/shm/velmaron-test-XXXXXX";
  ASSERT_NE(::mkdtemp(shm.data()), nullptr);
  struct stat a {}, b {};
  ::stat(shm.c_str(), &a);
  ::stat(work.c_str(), &b);
  if (a.st_dev == b.st_dev) {
    fs::remove_all(shm);
    GTEST_SKIP() << "/dev/shm is on the same file system here";
  }
  TTestServer http("http_server.py", {root});
  nu.SetTempDirectory(shm);
  WriteBytes(work + "new.bin", "old");
  ::chmod((work + "new.bin").c_str(), 0740);
  ASSERT_EQ(nu.StartConnection(), 0);
  ASSERT_TRUE(nu.DownloadFile(http.Base() + "/files/new.bin", false, work));
  EXPECT_EQ(ReadBytes(work + "new.bin"), payload);
  EXPECT_EQ(ModeOf(work + "new.bin"), 0740);
  EXPECT_EQ(Tree(work), std::vector<std::string>{"new.bin"}) << "no copy left beside the target";
  EXPECT_TRUE(RunLeftovers(shm).empty());
  nu.StopConnection();
  EXPECT_TRUE(fs::is_empty(shm)) << "the run directory goes";
  fs::remove_all(shm);
}

TEST_F(Transfers, PostSendsTheFormDataAndKeepsTheAnswer) {
  TTestServer http("http_server.py", {root});
  TPostUpdateInfo& post = *nu.PostUpdateInfo();
  post.Server = "127.0.0.1:" + std::to_string(http.Port());
  post.Action = "/post";
  post.Data = "product=velmaron&version=2";
  nu.DoPostUpdateInfo();  // without a connection of the run
  EXPECT_EQ(post.Result, "application/x-www-form-urlencoded|product=velmaron&version=2");
  EXPECT_TRUE(nu.Reports.empty());
  const struct {
    std::string server, action;
    int id;
    std::string text;
    int status, error;
  } cases[] = {
      {post.Server, "nopost", 916, "Http status : 404", 6, 404},
      {post.Server, "hangup", 952, "Cannot access resource for post", 17, 5},
      {"127.0.0.1:1", "post", 951, "Cannot connect to server for post", 16, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    post.Server = c.server;
    post.Action = c.action;
    nu.Reports.clear();
    nu.DoPostUpdateInfo();
    ASSERT_EQ(nu.Ids(), (std::vector<int>{c.id}));
    EXPECT_EQ(nu.Reports[0].Text, c.text);
    EXPECT_EQ(nu.Reports[0].Status, c.status);
    EXPECT_EQ(nu.Reports[0].Error, c.error);
  }
}
