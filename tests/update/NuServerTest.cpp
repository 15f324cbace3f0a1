// The program's update server setting: which addresses it takes, and what it says of the others.
#include <gtest/gtest.h>

#include "update/NUpdate.h"
#include "update/NuServer.h"

namespace {

TEST(NuServer, AddressesOfTheFourKindsReachTheEngine) {
  struct TCase {
    const char* Address;
    TNetUpdateType Type;
  } cases[] = {{"http://updates.example.org/Downloads/Velmaron_Update.inf", httpUpdate},
               {"  HTTPS://host:8443/a/b.inf ", httpUpdate},
               {"file:///srv/update/Velmaron_Update.inf", fileUpdate},
               {"ftp://anna:geheim@127.0.0.1:2121/pub/Velmaron_Update.inf", ftpUpdate}};
  for (const TCase& c : cases) {
    TNetUpdate e(nullptr);
    e.SetUpdateType(c.Type == httpUpdate ? fileUpdate : httpUpdate);
    std::string problem;
    ASSERT_TRUE(NuServer::Apply(e, c.Address, problem)) << c.Address << ": " << problem;
    EXPECT_EQ(e.UpdateType(), c.Type) << c.Address;
    EXPECT_EQ(e.URL().find("geheim"), std::string::npos) << "no password in the address shown";
  }
}

TEST(NuServer, OtherAddressesAreRefusedWithAReasonAndChangeNothing) {
  struct TCase {
    const char* Address;
    const char* Reason;
  } cases[] = {{"gopher://host/x.inf", "must begin with file://, http://, https:// or ftp://."},
               {"updates.example.org/x.inf", "must begin with"},
               {"/srv/update/x.inf", "must begin with"},
               {"", "must begin with"},
               {"http://host", "names no server or no control file."},
               {"http://host/", "names no server or no control file."},
               {"ftp://host/dir/", "names no server or no control file."},
               {"ftp:///x.inf", "names no server or no control file."},
               {"file:///srv/update/", "names no server or no control file."}};
  for (const TCase& c : cases) {
    TNetUpdate e(nullptr);
    e.SetURL("before");
    std::string problem;
    EXPECT_FALSE(NuServer::Apply(e, c.Address, problem)) << c.Address;
    EXPECT_NE(problem.find(c.Reason), std::string::npos) << c.Address << ": " << problem;
    EXPECT_EQ(problem.rfind("The update server address \"" + std::string(c.Address) + "\" ", 0), 0u) << problem;
    EXPECT_EQ(e.URL(), "before") << c.Address;
    EXPECT_EQ(e.UpdateType(), ftpUpdate) << c.Address;
  }
}

}  // namespace
