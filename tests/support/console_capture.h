// A console whose two streams are kept in memory for the test to read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace tallier {

// Collects console output in memory through two open_memstream streams. Each read flushes first,
// because the buffer pointer and size are only current after a flush. The buffers and sizes are
// declared before the streams, or their initializers would wipe what open_memstream stored, and
// they are freed only after fclose.
class console_capture {
 public:
  console_capture()
      : out_file_(open_memstream(&out_buf_, &out_size_)),
        err_file_(open_memstream(&err_buf_, &err_size_)),
        con_(out_file_, err_file_, "\xFE") {}
  ~console_capture() {
    std::fclose(out_file_);
    std::fclose(err_file_);
    std::free(out_buf_);
    std::free(err_buf_);
  }
  console_capture(const console_capture&) = delete;
  console_capture& operator=(const console_capture&) = delete;

  console& con() { return con_; }
  std::string out() {
    std::fflush(out_file_);
    return std::string(out_buf_, out_size_);
  }
  std::string err() {
    std::fflush(err_file_);
    return std::string(err_buf_, err_size_);
  }

 private:
  char* out_buf_ = nullptr;
  size_t out_size_ = 0;
  char* err_buf_ = nullptr;
  size_t err_size_ = 0;
  std::FILE* out_file_;
  std::FILE* err_file_;
  console con_;
};

}  // namespace tallier
