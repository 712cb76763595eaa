// Where the update program is fetched from: the wholesaler's FTP server and
// its public account.
//
// The built-in server can be replaced by one key of the settings file,
// section "Client":
//
//   UpdateServer=ftp://user:password@host:port/
//
// Parts left out keep the built-in values: "ftp://host/" uses the built-in
// account on port 21; a user without a password logs in with an empty one.
// User and password may carry %XX escapes (an '@' in a password is written
// "%40"). A value that is not such an address is ignored as a whole, and
// the built-in server is used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace update {

struct UpdateServer {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
};

UpdateServer DefaultUpdateServer();

// Parses an "ftp://[user[:password]@]host[:port][/]" address. Nothing when
// the text is not one (another scheme, no host, a bad port, a folder path).
std::optional<UpdateServer> ParseUpdateServer(std::string_view address);

// The server to use for a settings value: the parsed address, or the
// built-in server when the value is empty or not an address.
UpdateServer UpdateServerFromSetting(std::string_view value);

// "ftp://host:port/" with an IPv6 host in brackets; no account.
std::string ServerUrl(const UpdateServer& server);

}  // namespace update
