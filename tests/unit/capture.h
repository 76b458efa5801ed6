// A console whose two streams are kept in memory, for the tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace tallier {

// Lends a console two growing memory streams and hands back, as a string, everything each has
// received so far.
class captured_console {
 public:
  captured_console()
      : out_(open_memstream(&out_text_, &out_size_)),
        err_(open_memstream(&err_text_, &err_size_)),
        con_(out_, err_, "\xFE") {}
  ~captured_console() {
    // Closing flushes and may move the buffer, so freeing comes after.
    std::fclose(out_);
    std::fclose(err_);
    std::free(out_text_);
    std::free(err_text_);
  }
  captured_console(const captured_console&) = delete;
  captured_console& operator=(const captured_console&) = delete;

  console& con() { return con_; }
  std::string out() {
    // Pointer and size are current only after a flush.
    std::fflush(out_);
    return std::string(out_text_, out_size_);
  }
  std::string err() {
    std::fflush(err_);
    return std::string(err_text_, err_size_);
  }

 private:
  // Declared before the streams, or these initialisers would overwrite what open_memstream stores.
  char* out_text_ = nullptr;
  size_t out_size_ = 0;
  char* err_text_ = nullptr;
  size_t err_size_ = 0;
  std::FILE* out_;
  std::FILE* err_;
  console con_;
};

}  // namespace tallier
