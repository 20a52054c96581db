#pragma once
// Typed bindings: bind(registry, "Service", "Method", fn) decodes the page's JSON arguments into fn's
// parameter types and encodes its result, so no bound method handles JSON by hand.
//   std::string       text, else "argument N must be text"
//   bool              a boolean, else "argument N must be a boolean"
//   Loose<T>          T when the page sent one; anything else (or nothing) gives the empty T
//   nlohmann::json    the argument as sent (null when absent)
// fn returns a value convertible to JSON, void, Status or Result<T>; an error rejects the page's promise.
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "bridge/registry.hpp"

namespace qb {

template <class T>
struct Loose {
  T value{};
};

namespace bind_detail {

template <class T>
struct Arg;

template <>
struct Arg<std::string> {
  static Result<std::string> get(const nlohmann::json& args, std::size_t i) { return argString(args, i); }
};
template <>
struct Arg<bool> {
  static Result<bool> get(const nlohmann::json& args, std::size_t i) { return argBool(args, i); }
};
template <>
struct Arg<nlohmann::json> {
  static Result<nlohmann::json> get(const nlohmann::json& args, std::size_t i) {
    return i < args.size() ? args[i] : nlohmann::json();
  }
};
template <class T>
struct Arg<Loose<T>> {
  static Result<Loose<T>> get(const nlohmann::json& args, std::size_t i) {
    auto v = Arg<T>::get(args, i);
    return Loose<T>{v ? std::move(*v) : T{}};
  }
};

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<std::expected<T, Error>> : std::true_type {
  using Value = T;
};

template <class T>
Result<nlohmann::json> encode(T&& value) {
  return nlohmann::json(std::forward<T>(value));
}

template <class R, class Call>
Result<nlohmann::json> run(Call&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return nlohmann::json();
  } else if constexpr (IsResult<R>::value) {
    auto r = call();
    if (!r) return std::unexpected(std::move(r).error());
    if constexpr (std::is_void_v<typename IsResult<R>::Value>) {
      return nlohmann::json();
    } else {
      return encode(std::move(*r));
    }
  } else {
    return encode(call());
  }
}

template <class F>
struct Traits : Traits<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...) const> {
  using Return = R;
  using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...)> : Traits<R (C::*)(A...) const> {};

// Decodes the arguments in order; the first that does not fit is the error.
template <class Tuple, std::size_t... I>
Result<Tuple> decode([[maybe_unused]] const nlohmann::json& args, std::index_sequence<I...>) {
  Tuple out;
  Error error;
  bool ok = true;
  [[maybe_unused]] auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    if (!ok) return;
    auto v = Arg<std::tuple_element_t<K, Tuple>>::get(args, K);
    if (!v) {
      ok = false;
      error = std::move(v).error();
      return;
    }
    std::get<K>(out) = std::move(*v);
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
  if (!ok) return std::unexpected(std::move(error));
  return out;
}

}  // namespace bind_detail

template <class F>
void bind(ServiceRegistry& registry, std::string service, std::string method, F fn) {
  using T = bind_detail::Traits<F>;
  using Args = typename T::Args;
  registry.add(std::move(service), std::move(method),
               [fn = std::move(fn)](const nlohmann::json& args) -> Result<nlohmann::json> {
                 auto decoded = bind_detail::decode<Args>(args, std::make_index_sequence<std::tuple_size_v<Args>>{});
                 if (!decoded) return std::unexpected(std::move(decoded).error());
                 return bind_detail::run<typename T::Return>([&] { return std::apply(fn, std::move(*decoded)); });
               });
}

}  // namespace qb
