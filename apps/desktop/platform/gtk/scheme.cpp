/*
 * Answers WebKit's requests for the app scheme, either through an AssetHandler or by passing them
 * on to a development server. onRequest picks the path: serve() tries memory first, then runs the
 * handler on a worker and posts the result back to the main thread, where finish() builds the
 * WebKit answer; forward() sends the request through libsoup and forwarded() turns the reply into
 * an answer. A body reaches WebKit as a GInputStream: a memory stream when its bytes are
 * contiguous, otherwise QbBodyStream, which reads ahead on its own worker pool. The request is
 * referenced across each asynchronous step, since it is answered after onRequest has returned.
 */
#include "platform/gtk/scheme.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/application.hpp"

// A GInputStream over a BodyReader, for bodies too large to hold in memory. Its async read runs the
// blocking reads on a worker and keeps a read-ahead buffer, so WebKit's small reads mostly complete at
// once instead of each taking a trip through GIO's thread pool.
extern "C" {
// GObject allocates the instance, so no C++ constructor or destructor runs for its fields: reader
// and ahead are plain pointers, set in qb_body_stream_init and deleted in finalize. parent has to
// stay the first member, because the casts between GInputStream and QbBodyStream rely on both
// having the same address.
typedef struct {
  GInputStream parent;
  qb::BodyReader* reader;
  // Bytes from taken up to ahead->size() are still to be delivered; when the two are equal the
  // buffer is used up.
  std::string* ahead;  // read but not yet taken
  std::size_t taken;
  bool ended;
} QbBodyStream;
typedef struct {
  GInputStreamClass parent_class;
} QbBodyStreamClass;
}

// The macro finds qb_body_stream_init and qb_body_stream_class_init by name and defines
// qb_body_stream_get_type and qb_body_stream_parent_class, so renaming one of these means renaming
// them all.
G_DEFINE_TYPE(QbBodyStream, qb_body_stream, G_TYPE_INPUT_STREAM)

namespace {

constexpr std::size_t kReadAhead = 256 * 1024;

// Separate from SchemeHandler's own pool, so a stream that outlives its handler can still read.
qb::gtk::WorkerPool& streamPool() {
  static auto* pool = new qb::gtk::WorkerPool("qb-asset-reads", 2);  // lives as long as the process
  return *pool;
}

// Fills the read-ahead buffer when it is empty; false with error set when the body fails.
bool fillAhead(QbBodyStream* self, GError** error) {
  // Nothing to do while bytes are left, after the end of the body, or once close has deleted the
  // reader. In the last two cases takeAhead then answers 0, which GIO takes as the end of the
  // stream.
  if (self->taken < self->ahead->size() || self->ended || !self->reader) return true;
  self->ahead->resize(kReadAhead);
  self->taken = 0;
  std::size_t got = 0;
  // Goes on until the buffer is full or the body ends, as a single read may bring less than asked.
  // A 300 KiB body fills 256 KiB first, then 44 KiB, and the read of 0 after that sets ended. A
  // body of exactly 256 KiB shows its end only on the next fill.
  while (got < kReadAhead) {
    auto n = self->reader->read(self->ahead->data() + got, kReadAhead - got);
    if (!n) {
      // The buffer was already resized to its full length and taken is 0, so without this the next
      // read would deliver its contents as if they were body data.
      self->ahead->clear();
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, n.error().message.c_str());
      return false;
    }
    if (*n == 0) {
      self->ended = true;
      break;
    }
    got += *n;
  }
  // Cuts off the part that was not filled; otherwise a short last block would be followed by zero
  // bytes.
  self->ahead->resize(got);
  return true;
}

// Copies what is there and never waits for more, so a read may be shorter than asked: with 100
// bytes buffered, 90 taken and a count of 64 it hands out 10. Call it after fillAhead has
// succeeded or when there is nothing to fill, because 0 means end of stream to the caller.
gssize takeAhead(QbBodyStream* self, void* buffer, gsize count) {
  std::size_t n = std::min<std::size_t>(count, self->ahead->size() - self->taken);
  std::memcpy(buffer, self->ahead->data() + self->taken, n);
  self->taken += n;
  return static_cast<gssize>(n);
}

}  // namespace

static gssize qb_body_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<QbBodyStream*>(stream);
  if (!fillAhead(self, error)) return -1;
  return takeAhead(self, buffer, count);
}

// GInputStream allows one operation at a time, so the buffer is never used by two threads at once.
static void qb_body_stream_read_async(GInputStream* stream, void* buffer, gsize count, int priority,
                                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  auto* self = reinterpret_cast<QbBodyStream*>(stream);
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  // The same test as at the top of fillAhead, and the two must agree: if this branch were taken
  // while a fill was still needed, takeAhead would answer 0 and WebKit would see the body end
  // early.
  if (self->taken < self->ahead->size() || self->ended || !self->reader) {
    g_task_return_int(task, takeAhead(self, buffer, count));
    g_object_unref(task);
    return;
  }
  // The task holds a reference to the stream, so self stays valid until the job drops the task.
  // Returning a value from the worker does not run the callback there: GTask delivers it in the
  // main context the read was started from.
  streamPool().submit([task, self, buffer, count] {
    GError* error = nullptr;
    if (fillAhead(self, &error)) {
      g_task_return_int(task, takeAhead(self, buffer, count));
    } else {
      // The task takes ownership of error, so it is not freed here.
      g_task_return_error(task, error);
    }
    g_object_unref(task);
  });
}

static gssize qb_body_stream_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

static gboolean qb_body_stream_close(GInputStream* stream, GCancellable*, GError**) {
  auto* self = reinterpret_cast<QbBodyStream*>(stream);
  // Frees the reader, and whatever it holds, as soon as the stream is closed. Setting it to null
  // keeps finalize from deleting it twice; the buffer stays until finalize.
  delete self->reader;
  self->reader = nullptr;
  return TRUE;
}

static void qb_body_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<QbBodyStream*>(object);
  delete self->reader;
  self->reader = nullptr;
  delete self->ahead;
  self->ahead = nullptr;
  // Chaining up comes last, since the parent's finalize ends the life of the object whose fields
  // are used above.
  G_OBJECT_CLASS(qb_body_stream_parent_class)->finalize(object);
}

static void qb_body_stream_class_init(QbBodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = qb_body_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = qb_body_stream_read;
  G_INPUT_STREAM_CLASS(klass)->read_async = qb_body_stream_read_async;
  G_INPUT_STREAM_CLASS(klass)->read_finish = qb_body_stream_read_finish;
  G_INPUT_STREAM_CLASS(klass)->close_fn = qb_body_stream_close;
}

static void qb_body_stream_init(QbBodyStream* self) {
  self->reader = nullptr;
  self->ahead = new std::string();
  self->taken = 0;
  self->ended = false;
}

namespace qb::gtk {

GInputStream* newBodyStream(std::unique_ptr<BodyReader> body) {
  auto* s = static_cast<QbBodyStream*>(g_object_new(qb_body_stream_get_type(), nullptr));
  // From here the stream owns the reader, and close or finalize deletes it.
  s->reader = body.release();
  return G_INPUT_STREAM(s);
}

GInputStream* bodyInputStream(std::unique_ptr<BodyReader> body) {
  auto data = body->contiguous();
  if (!data) return newBodyStream(std::move(body));
  // The bytes stay where they are; the reader that owns them goes with the last reference.
  GBytes* bytes = g_bytes_new_with_free_func(
      data->data(), data->size(), [](gpointer reader) { delete static_cast<BodyReader*>(reader); }, body.release());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream keeps its own reference to the bytes, so this drops only the local one and the
  // reader lives on until the stream is gone.
  g_bytes_unref(bytes);
  return stream;
}

namespace {

using RequestRef = GRef<WebKitURISchemeRequest>;
using UriPtr = GOwned<GUri, g_uri_unref>;

// The declared length, or -1, which WebKit takes as unknown. The whole value must be a
// non-negative number: "120" gives 120, while "120 ", "12a", "-5" and a missing header give -1.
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
  if (head || !response.body) {
    stream = GRef<GInputStream>::adopt(g_memory_input_stream_new());
    // The length describes the empty stream handed over here, not the resource. For HEAD, a
    // Content-Length among the response headers is still copied below, so the page can read the
    // real size.
    if (head)
      length = 0;
    else if (!response.body)
      length = 0;
  } else {
    stream = GRef<GInputStream>::adopt(bodyInputStream(std::move(response.body)));
  }
  auto answer = GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                        response.reason.empty() ? nullptr : response.reason.c_str());
  // Must run before the headers are copied, so that whatever it adds reaches the libsoup list.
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
  // The size is taken before the next statement moves text away.
  r.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Content-Length", std::to_string(text.size())}};
  r.body = memoryBody(std::move(text));
  return r;
}

// Takes the place of a body that readWhole could not read. The status and headers stay as they
// are, and reading reports an error instead of passing for an empty body.
class FailedBody final : public BodyReader {
 public:
  Result<std::size_t> read(char*, std::size_t) override { return fail("read error"); }
};

// Bodies up to this size are read on the worker, so WebKit reads them from memory.
constexpr gint64 kReadWhole = 1024 * 1024;

// Runs on the worker, where blocking is fine. A body of 1048576 bytes is still read whole; one
// byte more, or a length that is not declared, leaves the reader in place to be streamed.
void readWhole(AssetResponse& response) {
  if (!response.body || response.body->contiguous()) return;
  gint64 length = contentLength(response.headers);
  if (length < 0 || length > kReadWhole) return;
  auto data = readBody(*response.body, static_cast<std::size_t>(length));
  response.body = data ? memoryBody(std::move(*data)) : std::make_unique<FailedBody>();
}

AssetRequest describe(WebKitURISchemeRequest* request, std::string& host) {
  AssetRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  req.method = method && *method ? method : "GET";
  const char* uri = webkit_uri_scheme_request_get_uri(request);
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

// Trailing slashes are cut from the server address because forward() appends a path that brings
// its own. An address made up of slashes alone ends up empty and so selects the handler.
SchemeHandler::SchemeHandler(std::shared_ptr<AssetHandler> handler, std::string devServerURL, Logger& logger)
    : handler_(std::move(handler)), devServerURL_(std::move(devServerURL)), logger_(logger), pool_("qb-assets", 4) {
  while (!devServerURL_.empty() && devServerURL_.back() == '/') devServerURL_.pop_back();
  if (!devServerURL_.empty()) session_ = GRef<GObject>::adopt(G_OBJECT(soup_session_new()));
}

SchemeHandler::~SchemeHandler() = default;

void SchemeHandler::install(WebKitWebContext* context) {
  std::string scheme(kAppScheme);
  // The context keeps a bare pointer to this object and has no destroy callback, so the
  // SchemeHandler must live as long as the context can deliver requests.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &SchemeHandler::onRequest, this, nullptr);
  auto* security = webkit_web_context_get_security_manager(context);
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
  // An address that did not parse leaves host empty and ends here as well.
  if (host != "app" || !handler_) {
    finish(request, plainAnswer(404, "Not Found", "404 page not found"), head);
    return;
  }
  // Built-in files come from memory: answered here, without a trip to a worker and back.
  if (auto now = handler_->serveFromMemory(req)) {
    finish(request, std::move(*now), head);
    return;
  }
  // WebKit only lends the request for the length of the callback, so a reference is added before
  // the work moves elsewhere. GRef can't be copied; the shared_ptr lets the worker's job and the
  // posted one hold the same reference.
  auto ref = std::make_shared<RequestRef>(RequestRef::ref(request));
  pool_.submit([handler = handler_, req = std::move(req), ref, head] {
    auto response = std::make_shared<AssetResponse>(handler->serve(req));
    // Skipped for HEAD, where finish() would throw the body away.
    if (!head) readWhole(*response);
    // The answer goes through the main queue because WebKit's API belongs to the main thread.
    MainQueue::instance().post([ref, response, head] { finish(ref->get(), std::move(*response), head); });
  });
}

namespace {
// What forwarded() needs once forward() has returned. It travels as a raw pointer through
// libsoup's user data, and the logger is not owned, so it has to outlive the transfer.
struct Forwarded {
  RequestRef request;
  GRef<SoupMessage> message;
  bool head = false;
  Logger* logger = nullptr;
};

void forwarded(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership back from the user data, so the record is freed on both ways out.
  std::unique_ptr<Forwarded> f(static_cast<Forwarded*>(data));
  GError* error = nullptr;
  // Null means that no reply came at all. An error status such as 404 from the server still yields
  // a body and is passed on below like any other reply.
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
        // These two describe the connection between libsoup and the server, not the answer WebKit
        // gets.
        if (g_ascii_strcasecmp(name, "Transfer-Encoding") == 0 || g_ascii_strcasecmp(name, "Connection") == 0) return;
        if (c->second &&
            (g_ascii_strcasecmp(name, "Content-Encoding") == 0 || g_ascii_strcasecmp(name, "Content-Length") == 0)) {
          return;
        }
        soup_message_headers_append(c->first, name, value);
      },
      &ctx);
  // If 300 compressed bytes unpack to 1000, announcing 300 would contradict the stream, so the
  // length is given as unknown.
  gint64 length = decoded ? -1 : soup_message_headers_get_content_length(in);
  // libsoup also answers 0 when there is no Content-Length, as with a chunked reply. Only a reply
  // framed by Content-Length is really empty; for the others 0 becomes -1.
  if (length == 0 && soup_message_headers_get_encoding(in) != SOUP_ENCODING_CONTENT_LENGTH) length = -1;
  GRef<GInputStream> stream = f->head ? GRef<GInputStream>::adopt(g_memory_input_stream_new()) : std::move(body);
  auto answer =
      GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), f->head ? 0 : length));
  webkit_uri_scheme_response_set_status(answer.get(), soup_message_get_status(msg),
                                        soup_message_get_reason_phrase(msg));
  if (const char* type = soup_message_headers_get_one(in, "Content-Type")) {
    webkit_uri_scheme_response_set_content_type(answer.get(), type);
    // The reply's own headers were copied above, so addPagePolicy works on a small list that
    // starts with the type alone, and only the entry it puts behind that is appended. Passing the
    // full list would repeat the copied headers.
    Headers policy{{"Content-Type", type}};
    addPagePolicy(policy);
    if (policy.size() > 1) soup_message_headers_append(headers, policy[1].first.c_str(), policy[1].second.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(f->request.get(), answer.get());
}
}  // namespace

void SchemeHandler::forward(WebKitURISchemeRequest* request) {
  std::string host;
  auto req = describe(request, host);
  bool head = req.method == "HEAD";
  std::string url = devServerURL_ + req.path + (req.query.empty() ? "" : "?" + req.query);
  auto message = GRef<SoupMessage>::adopt(soup_message_new(req.method.c_str(), url.c_str()));
  if (!message) {
    finish(request, plainAnswer(502, "Bad Gateway", "bad development server address"), head);
    return;
  }
  SoupMessageHeaders* out = soup_message_get_request_headers(message.get());
  for (const auto& [k, v] : req.headers) {
    // The page's Host names the app origin; libsoup writes the one that fits the server's address.
    if (g_ascii_strcasecmp(k.c_str(), "Host") == 0) continue;
    soup_message_headers_append(out, k.c_str(), v.c_str());
  }
  // Has to follow the header loop, because the body's content type is read from the headers copied
  // there. The -1 says that the body's length is not known.
  if (auto body = GRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request))) {
    soup_message_set_request_body(message.get(), soup_message_headers_get_content_type(out, nullptr), body.get(), -1);
  }
  // The message gets a second reference because forwarded() reads its status and headers after the
  // local one is gone.
  auto* f = new Forwarded{RequestRef::ref(request), GRef<SoupMessage>::ref(message.get()), head, &logger_};
  // session_ is set here, as onRequest calls forward() only with a server address, and the
  // constructor creates the session in just that case.
  soup_session_send_async(SOUP_SESSION(session_.get()), message.get(), G_PRIORITY_DEFAULT, nullptr, forwarded, f);
}

}  // namespace qb::gtk
