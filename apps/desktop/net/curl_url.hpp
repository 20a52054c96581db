#pragma once
// Owning handles for libcurl's URL parser and the texts it hands out.
#include <curl/curl.h>

#include <memory>

namespace qb::net {

struct CurlUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextFree {
  void operator()(char* s) const { curl_free(s); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;
using CurlText = std::unique_ptr<char, CurlTextFree>;

}  // namespace qb::net
