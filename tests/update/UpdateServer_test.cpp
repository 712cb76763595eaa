// The update server: the built-in one and its replacement by the settings
// key "UpdateServer".
#include "update/UpdateServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/ClientInfo.h"
#include "core/Settings.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "update/TFormDownload.h"

namespace {

using update::UpdateServer;

TEST(UpdateServer, BuiltInAccount) {
    const UpdateServer server = update::DefaultUpdateServer();
    EXPECT_FALSE(server.host.empty());
    EXPECT_EQ(server.port, 21);
    EXPECT_FALSE(server.user.empty());
    EXPECT_EQ(server.password, "7kq42xmWTcfp");
}

TEST(UpdateServer, Addresses) {
    const UpdateServer builtIn = update::DefaultUpdateServer();
    struct Case {
        const char* address;
        std::optional<UpdateServer> server;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1:2121/", UpdateServer{"127.0.0.1", 2121, builtIn.user, builtIn.password}},
        {" FTP://host ", UpdateServer{"host", 21, builtIn.user, builtIn.password}},
        {"ftp://u:p@host:21", UpdateServer{"host", 21, "u", "p"}},
        {"ftp://u@host/", UpdateServer{"host", 21, "u", ""}},
        {"ftp://u:p%40q@host/", UpdateServer{"host", 21, "u", "p@q"}},
        {"ftp://u:p@q@host/", UpdateServer{"host", 21, "u", "p@q"}},
        {"ftp://[::1]:2121/", UpdateServer{"::1", 2121, builtIn.user, builtIn.password}},
        {"http://host/", std::nullopt},
        {"ftp://host/folder/", std::nullopt},
        {"ftp://host:0/", std::nullopt},
        {"ftp://host:65536/", std::nullopt},
        {"ftp://host:21x/", std::nullopt},
        {"ftp://host:/", std::nullopt},
        {"ftp:///", std::nullopt},
        {"ftp://:p@host/", std::nullopt},
        {"ftp://u:%4@host/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<UpdateServer> parsed = update::ParseUpdateServer(c.address);
        ASSERT_EQ(parsed.has_value(), c.server.has_value()) << c.address;
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, c.server->host) << c.address;
        EXPECT_EQ(parsed->port, c.server->port) << c.address;
        EXPECT_EQ(parsed->user, c.server->user) << c.address;
        EXPECT_EQ(parsed->password, c.server->password) << c.address;
    }
    EXPECT_EQ(update::ServerUrl(UpdateServer{"::1", 2121, "u", "p"}), "ftp://[::1]:2121/");
}

// The key is read from section "Client" of the settings file; a value that
// is no address leaves the built-in server.
TEST(UpdateServer, SettingsKey) {
    testing_support::TempFolder dir;
    const std::string ini = dir.File("Zetrovo.ini");
    testing_support::WriteBytes(ini, "[Client]\r\nupdateserver=ftp://u:p@10.0.0.5:2100/\r\n");
    update::DownloadOptions options = update::DownloadOptionsFor(
        dir.Folder(), core::ReadSetting(ini, core::kClientSection, core::kKeyUpdateServer));
    EXPECT_EQ(options.programDir, dir.Folder());
    EXPECT_EQ(options.server.host, "10.0.0.5");
    EXPECT_EQ(options.server.port, 2100);
    EXPECT_EQ(options.server.user, "u");

    testing_support::WriteBytes(ini, "[Client]\r\nUpdateServer=ftp.example.org\r\n");
    EXPECT_EQ(update::DownloadOptionsFor(dir.Folder(), core::ReadSetting(ini, core::kClientSection,
                                                                         core::kKeyUpdateServer))
                  .server.host,
              update::DefaultUpdateServer().host);
    EXPECT_EQ(update::DownloadOptionsFor(
                  dir.Folder(), core::ReadSetting(dir.File("missing.ini"), core::kClientSection,
                                                  core::kKeyUpdateServer))
                  .server.host,
              update::DefaultUpdateServer().host);
}

}  // namespace
