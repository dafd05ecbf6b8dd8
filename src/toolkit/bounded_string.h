// A string with a declared capacity: storing a longer value keeps only its first Capacity
// characters, which is how every text of the program is held.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

template <size_t Capacity>
class BoundedString {
 public:
  BoundedString() = default;
  BoundedString(std::string_view text) { Assign(text); }  // NOLINT: a cut copy is the point
  BoundedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  template <size_t Other>
  BoundedString& operator=(const BoundedString<Other>& other) {
    Assign(other.View());
    return *this;
  }
  // Appends what still fits.
  BoundedString& operator+=(std::string_view text) {
    const size_t room = Capacity - length_;
    const size_t taken = text.size() < room ? text.size() : room;
    text.copy(chars_.data() + length_, taken);
    length_ += taken;
    return *this;
  }

  std::string_view View() const { return {chars_.data(), length_}; }
  operator std::string_view() const { return View(); }  // NOLINT: reads as the text it holds
  std::string Str() const { return std::string(View()); }
  size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  char operator[](size_t i) const { return chars_[i]; }
  bool operator==(std::string_view text) const { return View() == text; }
  static constexpr size_t capacity = Capacity;

 private:
  void Assign(std::string_view text) {
    length_ = text.size() < Capacity ? text.size() : Capacity;
    text.copy(chars_.data(), length_);
  }
  std::array<char, Capacity> chars_{};
  size_t length_ = 0;
};
