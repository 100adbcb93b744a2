// A value-or-error type. Every fallible operation of the core returns one of
// these instead of throwing; `Result<T>` (error.h) is the common spelling with
// `CoreError` as the error.
#pragma once

#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tessary {

// Wraps an error so that constructing an Expected from it is never ambiguous,
// even when the value and error types are convertible into each other.
template <class E>
struct Unexpected {
  E error;
};
template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& e) {
  return {std::forward<E>(e)};
}

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  Expected(const T& v) : v_(std::in_place_index<0>, v) {}
  Expected(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Expected> &&
                                              !std::is_same_v<std::decay_t<U>, E> &&
                                              !std::is_same_v<std::decay_t<U>, T>>>
  Expected(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  Expected(const E& e) : v_(std::in_place_index<1>, e) {}
  Expected(E&& e) : v_(std::in_place_index<1>, std::move(e)) {}
  template <class G>
  Expected(Unexpected<G>&& u) : v_(std::in_place_index<1>, std::move(u.error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { check(true); return std::get<0>(v_); }
  const T& value() const& { check(true); return std::get<0>(v_); }
  T&& value() && { check(true); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { check(false); return std::get<1>(v_); }
  const E& error() const& { check(false); return std::get<1>(v_); }
  E&& error() && { check(false); return std::get<1>(std::move(v_)); }

 private:
  void check(bool want_value) const {
    if (ok() != want_value) std::abort();  // a broken invariant of the caller
  }
  std::variant<T, E> v_;
};

// The value-less form: success, or an error.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  Expected(const E& e) : e_(e) {}
  Expected(E&& e) : e_(std::move(e)) {}
  template <class G>
  Expected(Unexpected<G>&& u) : e_(std::move(u.error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  E& error() & { check(); return *e_; }
  const E& error() const& { check(); return *e_; }
  E&& error() && { check(); return std::move(*e_); }

 private:
  void check() const {
    if (!e_) std::abort();
  }
  // Success builds no error at all: most calls succeed.
  std::optional<E> e_;
};

}  // namespace tessary

// Propagates the error of an Expected-returning expression out of the current
// function; otherwise evaluates to nothing. Use TRY_ASSIGN to keep the value.
#define TESSARY_CONCAT_INNER(a, b) a##b
#define TESSARY_CONCAT(a, b) TESSARY_CONCAT_INNER(a, b)

#define TRY(expr)                                          \
  do {                                                     \
    auto&& tessary_try_result_ = (expr);                   \
    if (!tessary_try_result_.ok())                         \
      return ::tessary::unexpected(                        \
          std::move(tessary_try_result_).error());         \
  } while (0)

#define TRY_ASSIGN(lhs, expr) \
  TRY_ASSIGN_IMPL(TESSARY_CONCAT(tessary_try_tmp_, __LINE__), lhs, expr)
#define TRY_ASSIGN_IMPL(tmp, lhs, expr)                               \
  auto tmp = (expr);                                                  \
  if (!tmp.ok()) return ::tessary::unexpected(std::move(tmp).error()); \
  lhs = std::move(tmp).value()
