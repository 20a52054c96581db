#pragma once
// Owning handles for GLib and GObject values: one reference each, released by the destructor.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace qb::gtk {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};

// A GObject reference. adopt() takes a reference the caller owns (a *_new result); ref() adds one.
template <class T>
class GRef {
 public:
  GRef() = default;
  static GRef adopt(T* p) { return GRef(p); }
  static GRef ref(T* p) { return GRef(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  T* get() const { return p_.get(); }
  T* release() { return p_.release(); }
  explicit operator bool() const { return static_cast<bool>(p_); }
  void reset() { p_.reset(); }

 private:
  explicit GRef(T* p) : p_(p) {}
  std::unique_ptr<T, GObjectUnref> p_;
};

using GCharPtr = std::unique_ptr<gchar, GFree>;

// Any boxed or plain GLib value with its own free function.
template <class T, void (*Free)(T*)>
struct GFreeWith {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
template <class T, void (*Free)(T*)>
using GOwned = std::unique_ptr<T, GFreeWith<T, Free>>;

}  // namespace qb::gtk
