// Paths of the service's REST interface and the client's OAuth credentials, shared by every
// operation of the API object. Built once when the library is loaded, read-only afterwards.
// Internal to the library.
#pragma once

#include <string>

#include "api/build_settings.h"

inline const std::string APIbase = "/v1";
inline const std::string API_authenticate = APIbase + "/oauth2/authenticate";
// Where the service sends the browser with the authorization code (on the API host).
inline const std::string API_redirect = build_settings::redirect_url;
inline const std::string API_Granttoken = APIbase + "/oauth2/access_token";
inline const std::string API_Folders = APIbase + "/folders";
inline const std::string API_Files = APIbase + "/files";
inline const std::string API_Profile = APIbase + "/user/profile";

inline constexpr const char* ClientID = build_settings::client_id;
inline constexpr const char* ClientSecret = build_settings::client_secret;
