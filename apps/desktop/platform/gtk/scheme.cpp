/*
 * Serves the app's URI scheme to WebKit, either from an AssetHandler or by forwarding to a
 * development server. onRequest() picks the path: serve() runs the handler on a worker pool and
 * posts the answer back to the main thread, while forward() sends an asynchronous libsoup request
 * that forwarded() completes. Handler bodies reach WebKit through QbBodyStream, a GInputStream
 * that owns a BodyReader. Both paths hold a reference to the request until it is finished.
 */
#include "platform/gtk/scheme.hpp"

#include <libsoup/soup.h>

#include <charconv>
#include <string_view>

#include "platform/application.hpp"

// A GInputStream over a BodyReader. GIO runs the synchronous read on its own threads for the async
// reads WebKit makes, so a body that reads files never blocks the main thread.
extern "C" {
// GObject requires the parent instance to be the first member. The stream owns reader, which is
// null before newBodyStream() sets it and again after closing.
typedef struct {
  GInputStream parent;
  qb::BodyReader* reader;
} QbBodyStream;
typedef struct {
  GInputStreamClass parent_class;
} QbBodyStreamClass;
}

G_DEFINE_TYPE(QbBodyStream, qb_body_stream, G_TYPE_INPUT_STREAM)

static gssize qb_body_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<QbBodyStream*>(stream);
  // Without a reader the stream reports its end, as 0 bytes read.
  if (!self->reader) return 0;
  auto n = self->reader->read(static_cast<char*>(buffer), count);
  if (!n) {
    // The literal variant is used so that a percent sign in the message is not taken as a format.
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, n.error().message.c_str());
    return -1;
  }
  return static_cast<gssize>(*n);
}

static gboolean qb_body_stream_close(GInputStream* stream, GCancellable*, GError**) {
  auto* self = reinterpret_cast<QbBodyStream*>(stream);
  delete self->reader;
  self->reader = nullptr;
  return TRUE;
}

// Frees the reader if closing has not done so; after a close it is null and the delete does
// nothing.
static void qb_body_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<QbBodyStream*>(object);
  delete self->reader;
  self->reader = nullptr;
  G_OBJECT_CLASS(qb_body_stream_parent_class)->finalize(object);
}

static void qb_body_stream_class_init(QbBodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = qb_body_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = qb_body_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = qb_body_stream_close;
}

static void qb_body_stream_init(QbBodyStream* self) { self->reader = nullptr; }

namespace qb::gtk {

// Takes over body and returns a new reference, which the caller must adopt or release.
GInputStream* newBodyStream(std::unique_ptr<BodyReader> body) {
  auto* s = static_cast<QbBodyStream*>(g_object_new(qb_body_stream_get_type(), nullptr));
  s->reader = body.release();
  return G_INPUT_STREAM(s);
}

namespace {

using RequestRef = GRef<WebKitURISchemeRequest>;
using UriPtr = GOwned<GUri, g_uri_unref>;

// Returns -1, WebKit's value for an unknown length, unless the whole header is a non-negative
// number. "12" gives 12, while "12 bytes", "-3", an empty value and one too large for 64 bits give
// -1.
gint64 contentLength(const Headers& headers) {
  auto v = headerValue(headers, "Content-Length");
  gint64 n = -1;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size() || n < 0) return -1;
  return n;
}

// Answers on the main thread; HEAD gets the headers only.
void finish(WebKitURISchemeRequest* request, AssetResponse response, bool head) {
  gint64 length = contentLength(response.headers);
  GRef<GInputStream> stream;
  // WebKit still needs a stream when there is nothing to send, so it gets an empty one of length
  // 0. The Content-Length header is copied unchanged, so a HEAD answer can still state the real
  // size.
  if (head || !response.body) {
    stream = GRef<GInputStream>::adopt(g_memory_input_stream_new());
    if (head)
      length = 0;
    else if (!response.body)
      length = 0;
  } else {
    stream = GRef<GInputStream>::adopt(newBodyStream(std::move(response.body)));
  }
  auto answer = GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                        response.reason.empty() ? nullptr : response.reason.c_str());
  // Has to run before the copy below, or the headers it adds would not reach WebKit.
  addPagePolicy(response.headers);
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [k, v] : response.headers) soup_message_headers_append(headers, k.c_str(), v.c_str());
  // fetch() sees only what is in the headers; the content type also tells WebKit how to render.
  if (auto type = headerValue(response.headers, "Content-Type"); !type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer.get(), type.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

AssetResponse plainAnswer(int status, const char* reason, std::string text) {
  AssetResponse r;
  r.status = status;
  r.reason = reason;
  // The size is taken before text is moved into the body. "404 page not found" gives 18, which
  // finish() reads back as the stream length.
  r.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Content-Length", std::to_string(text.size())}};
  r.body = memoryBody(std::move(text));
  return r;
}

// Fills host as a second result; it stays as passed in when the address cannot be parsed.
AssetRequest describe(WebKitURISchemeRequest* request, std::string& host) {
  AssetRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  req.method = method && *method ? method : "GET";
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The ENCODED flag keeps percent escapes, so a path "/a%20b" with query "x=1" is passed on in
  // exactly that form, the query without its question mark.
  UriPtr parsed(g_uri_parse(uri, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), nullptr));
  if (parsed) {
    host = g_uri_get_host(parsed.get()) ? g_uri_get_host(parsed.get()) : "";
    req.path = g_uri_get_path(parsed.get());
    if (const char* q = g_uri_get_query(parsed.get())) req.query = q;
  }
  if (req.path.empty()) req.path = "/";
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        h,
        [](const char* name, const char* value, gpointer out) {
          static_cast<Headers*>(out)->emplace_back(name, value);
        },
        &req.headers);
  }
  return req;
}

}  // namespace

// Trailing slashes are removed because forward() appends a path that begins with one. The session
// exists just when a development server is set.
SchemeHandler::SchemeHandler(std::shared_ptr<AssetHandler> handler, std::string devServerURL, Logger& logger)
    : handler_(std::move(handler)), devServerURL_(std::move(devServerURL)), logger_(logger), pool_("qb-assets", 4) {
  while (!devServerURL_.empty() && devServerURL_.back() == '/') devServerURL_.pop_back();
  if (!devServerURL_.empty()) session_ = GRef<GObject>::adopt(G_OBJECT(soup_session_new()));
}

SchemeHandler::~SchemeHandler() = default;

void SchemeHandler::install(WebKitWebContext* context) {
  std::string scheme(kAppScheme);
  // The context keeps a bare pointer to this object, so the handler must stay alive as long as
  // requests can arrive.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &SchemeHandler::onRequest, this, nullptr);
  auto* security = webkit_web_context_get_security_manager(context);
  // Pages of the scheme then count as a secure origin, and the next call lets cross-origin
  // requests to it follow the CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeHandler::onRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto* me = static_cast<SchemeHandler*>(self);
  if (!me->devServerURL_.empty()) {
    me->forward(request);
  } else {
    me->serve(request);
  }
}

void SchemeHandler::serve(WebKitURISchemeRequest* request) {
  std::string host;
  auto req = describe(request, host);
  bool head = req.method == "HEAD";
  // Hosts other than "app" get a 404, as do requests when there is no handler.
  if (host != "app" || !handler_) {
    finish(request, plainAnswer(404, "Not Found", "404 page not found"), head);
    return;
  }
  // Keeps the request alive after this callback returns, until finish() has answered it.
  auto ref = std::make_shared<RequestRef>(RequestRef::ref(request));
  // The job copies the handler pointer and captures nothing from this object.
  pool_.submit([handler = handler_, req = std::move(req), ref, head] {
    // The response owns its body and cannot be copied, so a shared pointer carries it through the
    // posted callback.
    auto response = std::make_shared<AssetResponse>(handler->serve(req));
    MainQueue::instance().post([ref, response, head] { finish(ref->get(), std::move(*response), head); });
  });
}

namespace {
// State of one forwarded request, owned by its completion callback. The logger is borrowed and
// must outlive the request.
struct Forwarded {
  RequestRef request;
  GRef<SoupMessage> message;
  bool head = false;
  Logger* logger = nullptr;
};

void forwarded(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Forwarded> f(static_cast<Forwarded*>(data));
  GError* error = nullptr;
  // Null means that no response came back. An error status such as 404 from the development server
  // still counts as a result and is passed through below.
  auto body = GRef<GInputStream>::adopt(soup_session_send_finish(SOUP_SESSION(source), result, &error));
  if (!body) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    f->logger->warn("assets: development server unreachable", {{"error", why}});
    finish(f->request.get(), plainAnswer(502, "Bad Gateway", "development server unreachable: " + why), f->head);
    return;
  }
  SoupMessage* msg = f->message.get();
  SoupMessageHeaders* in = soup_message_get_response_headers(msg);
  // libsoup has already decoded any content coding, so its length and coding no longer apply.
  bool decoded = soup_message_headers_get_one(in, "Content-Encoding") != nullptr;
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  std::pair<SoupMessageHeaders*, bool> ctx{headers, decoded};
  soup_message_headers_foreach(
      in,
      [](const char* name, const char* value, gpointer p) {
        auto* c = static_cast<std::pair<SoupMessageHeaders*, bool>*>(p);
        std::string_view n(name);
        // These describe the connection to the development server, not the answer handed to
        // WebKit.
        if (g_ascii_strcasecmp(name, "Transfer-Encoding") == 0 || g_ascii_strcasecmp(name, "Connection") == 0) return;
        if (c->second &&
            (g_ascii_strcasecmp(name, "Content-Encoding") == 0 || g_ascii_strcasecmp(name, "Content-Length") == 0)) {
          return;
        }
        soup_message_headers_append(c->first, name, value);
      },
      &ctx);
  gint64 length = decoded ? -1 : soup_message_headers_get_content_length(in);
  // libsoup returns 0 when no length was declared, so 0 is believed just when the message really
  // uses Content-Length. A chunked answer becomes -1, unknown.
  if (length == 0 && soup_message_headers_get_encoding(in) != SOUP_ENCODING_CONTENT_LENGTH) length = -1;
  GRef<GInputStream> stream = f->head ? GRef<GInputStream>::adopt(g_memory_input_stream_new()) : std::move(body);
  auto answer =
      GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), f->head ? 0 : length));
  webkit_uri_scheme_response_set_status(answer.get(), soup_message_get_status(msg),
                                        soup_message_get_reason_phrase(msg));
  if (const char* type = soup_message_headers_get_one(in, "Content-Type")) {
    webkit_uri_scheme_response_set_content_type(answer.get(), type);
    // A scratch list holding one entry, so a header added by addPagePolicy() sits at index 1 and
    // can be copied without repeating the content type.
    Headers policy{{"Content-Type", type}};
    addPagePolicy(policy);
    if (policy.size() > 1) soup_message_headers_append(headers, policy[1].first.c_str(), policy[1].second.c_str());
  }
  // Ownership of headers passes to the response, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(f->request.get(), answer.get());
}
}  // namespace

void SchemeHandler::forward(WebKitURISchemeRequest* request) {
  std::string host;
  auto req = describe(request, host);
  bool head = req.method == "HEAD";
  // The path starts with a slash and the query has no question mark, so "/a" and "x=1" add
  // "/a?x=1" to the server address.
  std::string url = devServerURL_ + req.path + (req.query.empty() ? "" : "?" + req.query);
  auto message = GRef<SoupMessage>::adopt(soup_message_new(req.method.c_str(), url.c_str()));
  // soup_message_new gives null when the address cannot be parsed.
  if (!message) {
    finish(request, plainAnswer(502, "Bad Gateway", "bad development server address"), head);
    return;
  }
  SoupMessageHeaders* out = soup_message_get_request_headers(message.get());
  for (const auto& [k, v] : req.headers) {
    // The page's Host names the app scheme's host; libsoup sets its own from the new address.
    if (g_ascii_strcasecmp(k.c_str(), "Host") == 0) continue;
    soup_message_headers_append(out, k.c_str(), v.c_str());
  }
  if (auto body = GRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request))) {
    // Comes after the header copy because the content type is read from those headers. The -1
    // marks the body length as unknown.
    soup_message_set_request_body(message.get(), soup_message_headers_get_content_type(out, nullptr), body.get(), -1);
  }
  // forwarded() takes ownership of this object and frees it, whether the request succeeds or
  // fails.
  auto* f = new Forwarded{RequestRef::ref(request), GRef<SoupMessage>::ref(message.get()), head, &logger_};
  soup_session_send_async(SOUP_SESSION(session_.get()), message.get(), G_PRIORITY_DEFAULT, nullptr, forwarded, f);
}

}  // namespace qb::gtk
