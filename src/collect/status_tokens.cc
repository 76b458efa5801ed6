/*
 * Splits the text into tokens character by character, across the pieces the reader hands out. peek
 * shows the current character without consuming it, and the loops of the other methods step pos_
 * past it, so the character that ends a token stays for the next call.
 */
#include "collect/status_tokens.h"

#include <limits>

#include "core/decimal.h"

namespace tallier {
namespace {

constexpr size_t read_size = 4096;
// More digits than any 64-bit number has: the value then saturates.
constexpr size_t max_digits = 24;

}  // namespace

int status_tokens::peek() {
  // Loops because a piece may be empty. The cast below keeps a byte of 0xFF from reading as the -1
  // of the end.
  while (pos_ == piece_.size()) {
    if (ended_ || !reader_.read_piece(read_size, &piece_)) {
      ended_ = true;
      return -1;
    }
    pos_ = 0;
  }
  return static_cast<unsigned char>(piece_[pos_]);
}

void status_tokens::skip_space() {
  for (int c = peek(); c >= 0 && is_c_space(static_cast<char>(c)); c = peek()) ++pos_;
}

bool status_tokens::name(std::string& out, size_t keep) {
  skip_space();
  if (peek() < 0) return false;
  out.clear();
  for (int c = peek(); c >= 0 && !is_c_space(static_cast<char>(c)); c = peek()) {
    if (out.size() <= keep) out.push_back(static_cast<char>(c));
    ++pos_;
  }
  return true;
}

bool status_tokens::number(int16_t& field) {
  skip_space();
  digits_.clear();
  int c = peek();
  if (c == '+' || c == '-') {
    // A sign is taken even when no digit follows it, as a formatted scan
    // takes it.
    digits_.push_back(static_cast<char>(c));
    ++pos_;
  }
  for (c = peek(); c >= 0 && is_digit(static_cast<char>(c)); c = peek()) {
    if (digits_.size() < max_digits) digits_.push_back(static_cast<char>(c));
    ++pos_;
  }
  int64_t value = 0;
  // No digits, or a sign alone, leaves the field as it was.
  if (!scan_decimal(digits_, &value)) return false;
  constexpr int64_t low = std::numeric_limits<int16_t>::min();
  constexpr int64_t high = std::numeric_limits<int16_t>::max();
  // 40000 is stored as 32767, -40000 as -32768.
  field = static_cast<int16_t>(value < low ? low : value > high ? high : value);
  return true;
}

void status_tokens::numbers(int16_t& first, int16_t& second, int16_t& third) {
  if (number(first) && number(second)) number(third);
}

}  // namespace tallier
