// The engine's settings as a new component has them, and its companions.
#include <gtest/gtest.h>

#include "tests/update/EngineTestSupport.h"
#include "update/NUpdate.h"

TEST(EngineDefaults, NewComponentHasTheDocumentedSettings) {
  TNetUpdate nu(nullptr);
  EXPECT_EQ(nu.Agent(), "TNetUpdate");
  EXPECT_FALSE(nu.ApplyPatch());
  EXPECT_EQ(nu.Authenticate(), waNever);
  EXPECT_EQ(nu.DateFormat(), "dd/mm/yyyy");
  EXPECT_EQ(nu.DateSeparator(), '/');
  EXPECT_FALSE(nu.ExtractCAB());
  EXPECT_FALSE(nu.FTPPassive());
  EXPECT_EQ(nu.LogFileName(), "NUPDATE.LOG");
  EXPECT_FALSE(nu.Logging());
  EXPECT_EQ(nu.Port(), 21);
  EXPECT_EQ(nu.Signature(), "NetUpdate");
  EXPECT_FALSE(nu.SignatureCheck());
  EXPECT_EQ(nu.TempDirectory(), ".");
  EXPECT_EQ(nu.TimeFormat(), "hh:nn");
  EXPECT_EQ(nu.TimeSeparator(), ':');
  EXPECT_EQ(nu.UpdateType(), ftpUpdate);
  EXPECT_EQ(nu.UpdateConnect(), nucNoConnect);
  EXPECT_EQ(nu.UpdateUpdate(), nuuPromptOnce);
  EXPECT_EQ(nu.VersionCheck(), vcUpdateOnly);
  EXPECT_FALSE(nu.UseCRC32());
  EXPECT_EQ(nu.Utility(), nullptr);
  EXPECT_FALSE(nu.LastURLEntry()->Save);
  EXPECT_EQ(nu.LastURLEntry()->RegRoot, lurLOCALUSER);
  EXPECT_FALSE(nu.PostUpdateInfo()->Enabled);
  nu.SetVersion("9.9.9.9");
  EXPECT_EQ(nu.Version(), "1.7.0.0");
}

TEST(EngineDefaults, RemovedUtilityIsForgotten) {
  TComponent owner(nullptr);
  auto* nu = new TNetUpdate(&owner);
  auto* util = new TNetUpdateUtility(&owner);
  nu->SetUtility(util);
  EXPECT_EQ(nu->Utility(), util);
  delete util;
  EXPECT_EQ(nu->Utility(), nullptr);
}

TEST(EngineDefaults, FileListSumsSizesBeforeTheCurrentFile) {
  TFileList list;
  for (int size : {100, 20, 3}) list.Add()->FileSize = size;
  EXPECT_EQ(list.TotalSize(), 123);
  list.CurrentIndex = 0;
  EXPECT_EQ(list.SizeBefore(), 0);
  list.CurrentIndex = 2;
  EXPECT_EQ(list.SizeBefore(), 120);
}

TEST(EngineDefaults, ControlFileAddressChoosesTheTransport) {
  TNetUpdate nu(nullptr);
  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "https://upd.example/Downloads/Velmaron_Update.inf"));
  EXPECT_EQ(nu.UpdateType(), httpUpdate);
  EXPECT_EQ(nu.URL(), "https://upd.example/Downloads/Velmaron_Update.inf");
  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "http://web%20user:se:cret@upd.example:8080/u.inf"));
  EXPECT_EQ(nu.UserID(), "web user");
  EXPECT_EQ(nu.Password(), "se:cret");
  EXPECT_EQ(nu.URL(), "http://upd.example:8080/u.inf");

  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "ftp://me:p%40ss@ftp.example:2121/pub/velmaron/Velmaron_Update.inf"));
  EXPECT_EQ(nu.UpdateType(), ftpUpdate);
  EXPECT_EQ(nu.Host(), "ftp.example");
  EXPECT_EQ(nu.Port(), 2121);
  EXPECT_EQ(nu.FTPDirectory(), "pub/velmaron");
  EXPECT_EQ(nu.UserID(), "me");
  EXPECT_EQ(nu.Password(), "p@ss");
  EXPECT_EQ(nu.URL(), "ftp://ftp.example:2121/pub/velmaron/Velmaron_Update.inf") << "no credentials kept in the URL";

  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "FTP://host/u.inf"));
  EXPECT_EQ(nu.Host(), "host");
  EXPECT_EQ(nu.Port(), 21);
  EXPECT_EQ(nu.FTPDirectory(), "");

  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "file:///srv/update/u.inf"));
  EXPECT_EQ(nu.UpdateType(), fileUpdate);
  nu.SetUpdateType(httpUpdate);
  ASSERT_TRUE(NUpdate::ApplyControlFileURL(nu, "/srv/update/u.inf"));
  EXPECT_EQ(nu.UpdateType(), fileUpdate);
  EXPECT_EQ(nu.URL(), "/srv/update/u.inf");

  EXPECT_FALSE(NUpdate::ApplyControlFileURL(nu, "gopher://old.example/u.inf"));
  EXPECT_FALSE(NUpdate::ApplyControlFileURL(nu, ""));
  EXPECT_EQ(nu.URL(), "/srv/update/u.inf");
}

TEST(EngineLog, StatusesGoToTheEventAndWithLoggingToThePrivateLog) {
  updatetest::TScratchDir dir;
  TNetUpdate nu(nullptr);
  nu.NowFunction = [] { return EncodeDate(2024, 3, 5) + EncodeTime(6, 7, 8, 0); };
  std::vector<std::string> seen;
  nu.OnStatus = [&](TObject* sender, const std::string& text, int status, int error) {
    EXPECT_EQ(sender, &nu);
    seen.push_back(text + "|" + std::to_string(status) + "|" + std::to_string(error));
  };
  const std::string log = dir / "nupdate.log";
  nu.SetLogFileName(log);
  nu.DoStatus(916, "404", 6, 404);
  EXPECT_FALSE(updatetest::fs::exists(log)) << "nothing is logged without Logging";
  nu.SetLogging(true);
  nu.DoStatus(916, "404", 6, 404);
  nu.DoStatus(18, "Exec: x", 3, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"Http status : 404|6|404", "Http status : 404|6|404", "|3|0"}));
  EXPECT_EQ(updatetest::ReadBytes(log),
            "05/03/2024 06:07:08 : [916] Http status : 404 (Status:6) (Error:404)\n"
            "05/03/2024 06:07:08 : [18]  (Status:3) (Error:0)\n");
  EXPECT_EQ(updatetest::ModeOf(log), 0600);

  // The log name is one for all engines: the last one set decides.
  TNetUpdate other(nullptr);
  other.SetLogFileName(dir / "other.log");
  nu.DoStatus(930, "", 4, 0);
  EXPECT_TRUE(updatetest::fs::exists(dir / "other.log"));
  nu.SetLogFileName(dir / "gone/x.log");
  nu.DoStatus(930, "", 4, 0);  // a log that cannot be written loses the line, nothing else
  nu.SetLogging(false);
  nu.SetLogFileName("NUPDATE.LOG");
}

TEST(EngineLog, APlacementThatFailsIsLoggedEvenWithoutLogging) {
  updatetest::TScratchDir dir;
  updatetest::WriteBytes(dir / "source.bin", "data");
  TNetUpdate nu(nullptr);
  nu.SetUpdateType(fileUpdate);
  nu.SetTempDirectory(dir / "");
  nu.SetLogFileName(dir / "nupdate.log");
  nu.NowFunction = [] { return EncodeDate(2024, 3, 5); };
  EXPECT_FALSE(nu.DownloadFile(dir / "source.bin", false, dir / "no/such/dir/"));
  const std::string text = updatetest::ReadBytes(dir / "nupdate.log");
  // The line as it stands, undated, and alone: the reason is for the log with Logging.
  EXPECT_EQ(text.rfind("Unable to rename file " + dir.Path().string() + "/velmaron-update-", 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_NE(text.find(" to " + dir / "no/such/dir/source.bin\n"), std::string::npos) << text;
  nu.StopConnection();
  EXPECT_TRUE(updatetest::RunLeftovers(dir.Path()).empty());
  nu.SetLogFileName("NUPDATE.LOG");
}
