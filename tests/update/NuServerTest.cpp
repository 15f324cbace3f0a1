// The update server setting turned into the engine's transport and location.
#include <gtest/gtest.h>

#include "update/NUpdate.h"
#include "update/NuServer.h"

namespace {

TEST(NuServer, EachSchemeGivesItsTransportAndNoCredentialsInTheAddress) {
  struct TCase {
    const char* Address;
    TNetUpdateType Type;
    const char* URL;
    const char* Host;
    int Port;
    const char* Dir;
    const char* User;
    const char* Password;
  } cases[] = {
      {"http://updates.example.org/Downloads/Velmaron_Update.inf", httpUpdate,
       "http://updates.example.org/Downloads/Velmaron_Update.inf", "", 21, "", "", ""},
      {"  HTTPS://u:p%40ss@host:8443/a/b.inf ", httpUpdate, "HTTPS://host:8443/a/b.inf", "", 21, "", "u", "p@ss"},
      {"file:///srv/update/Velmaron_Update.inf", fileUpdate, "/srv/update/Velmaron_Update.inf", "", 21, "", "", ""},
      {"file://localhost/srv/my%20update/x.inf", fileUpdate, "/srv/my update/x.inf", "", 21, "", "", ""},
      {"ftp://ftp.example.org/pub/velmaron/Velmaron_Update.inf", ftpUpdate,
       "ftp://ftp.example.org/pub/velmaron/Velmaron_Update.inf", "ftp.example.org", 21, "/pub/velmaron/", "", ""},
      {"ftp://anna:geheim@127.0.0.1:2121/Velmaron_Update.inf", ftpUpdate, "ftp://127.0.0.1:2121/Velmaron_Update.inf",
       "127.0.0.1", 2121, "/", "anna", "geheim"},
  };
  for (const TCase& c : cases) {
    TNetUpdate e(nullptr);
    std::string problem;
    ASSERT_TRUE(NuServer::Apply(e, c.Address, problem)) << c.Address << ": " << problem;
    EXPECT_EQ(e.UpdateType(), c.Type) << c.Address;
    EXPECT_EQ(e.URL(), c.URL) << c.Address;
    EXPECT_EQ(e.UserID(), c.User) << c.Address;
    EXPECT_EQ(e.Password(), c.Password) << c.Address;
    if (c.Type == ftpUpdate) {
      EXPECT_EQ(e.Host(), c.Host) << c.Address;
      EXPECT_EQ(e.Port(), c.Port) << c.Address;
      EXPECT_EQ(e.FTPDirectory(), c.Dir) << c.Address;
    }
  }
}

TEST(NuServer, AddressesThatNameNoControlFileAreRefusedAndChangeNothing) {
  for (const char* address : {"gopher://host/x.inf", "updates.example.org/x.inf", "http://host", "http://host/",
                              "http://host:99999/x.inf", "ftp://host/dir/", "ftp:///x.inf", "file://relative/x.inf",
                              "file:///srv/update/", "", "   "}) {
    TNetUpdate e(nullptr);
    e.SetURL("before");
    std::string problem;
    EXPECT_FALSE(NuServer::Apply(e, address, problem)) << address;
    EXPECT_FALSE(problem.empty()) << address;
    EXPECT_EQ(e.URL(), "before") << address;
    EXPECT_EQ(e.UpdateType(), ftpUpdate) << address;
  }
  TNetUpdate e(nullptr);
  std::string problem;
  NuServer::Apply(e, "gopher://host/x.inf", problem);
  EXPECT_EQ(problem, "The update server address \"gopher://host/x.inf\" must begin with file://, http://, https:// or ftp://.");
}

}  // namespace
