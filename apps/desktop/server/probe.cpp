/*
 * Asks an origin for its instance record and accepts it only if the JSON answer names the expected
 * product. The request is bounded by a deadline, a body cap and a redirect rule, after which
 * decodeProducts reads the two places where the name may stand. Refusals go through one lambda
 * that returns the same fixed message and keeps the real reason for the detail output.
 */
#include "server/probe.hpp"

#include <sstream>

#include <nlohmann/json.hpp>

#include "net/http.hpp"
#include "server/json_member.hpp"

namespace qb {
namespace {

using nlohmann::ordered_json;

// A text member, absent or null counting as empty; another type makes the answer undecodable.
bool readProduct(const ordered_json& object, std::string& out) {
  const ordered_json* m = detail::findMember(object, "product");
  if (!m || m->is_null()) return true;
  if (!m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

struct Products {
  std::string top;    // product
  std::string inner;  // data.product
};

// Only the first JSON value of the body counts; what follows it is not read.
Result<Products> decodeProducts(std::string_view body) {
  ordered_json doc;
  try {
    // Extraction from a stream stops after one value, where json::parse would reject trailing
    // text.
    std::istringstream in{std::string(body)};
    in >> doc;
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
  Products p;
  // Both names stay empty, so a null answer is refused by the product test, not as a decoding
  // error.
  if (doc.is_null()) return p;
  if (!doc.is_object()) return fail(std::string("answer is ") + doc.type_name() + ", not an object");
  if (!readProduct(doc, p.top)) return fail("product is not a text");
  if (const ordered_json* data = detail::findMember(doc, "data"); data && !data->is_null()) {
    if (!data->is_object()) return fail("data is not an object");
    if (!readProduct(*data, p.inner)) return fail("data.product is not a text");
  }
  return p;
}

}  // namespace

Status probeServer(std::chrono::steady_clock::time_point deadline, const std::string& origin, std::string* detail,
                   const ProbeLimits& limits) {
  // detail may be null; on success it is left untouched.
  auto refuse = [&](std::string why) -> Status {
    if (detail) *detail = std::move(why);
    return fail(std::string(kNoServerMessage));
  };

  net::Client client(net::ClientOptions{.overallTimeout = limits.clientTimeout});
  net::Request req;
  req.url = origin + "/api/v1/instance";
  req.headers = {{"Accept", "application/json"}};
  req.maxBytes = limits.maxBodyBytes;
  // Turns the absolute deadline into the time left. The cast rounds towards zero, so 0.9 ms left
  // already counts as expired.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return refuse("deadline exceeded");
  req.deadline = left;
  const std::string firstHost = net::hostOf(req.url);
  req.onRedirect = [&](const std::string&, const std::string& to, int count) -> Status {
    // Compared with the host first asked, not the previous hop, so a chain of redirects cannot
    // drift away.
    if (net::hostOf(to) != firstHost) return fail("redirect to another host");
    if (count >= limits.maxRequests) return fail("too many redirects");
    return {};
  };

  auto res = client.send(req);
  if (!res) return refuse(res.error().message);
  if (res->status != 200) return refuse("GET " + req.url + ": " + res->statusText);
  // A body cut at the cap is decoded from what was read, as far as it goes.
  std::string_view body(res->body);
  if (res->overLimit) body = body.substr(0, limits.maxBodyBytes);
  // A cut inside the first JSON value ends here as a decoding error.
  auto products = decodeProducts(body);
  if (!products) return refuse("instance: " + products.error().message);
  // Either place is enough. The value must match exactly, though member names match in any letter
  // case.
  if (products->inner != "quillbank" && products->top != "quillbank")
    return refuse("instance: product \"" + (products->inner.empty() ? products->top : products->inner) + "\"");
  return {};
}

}  // namespace qb
