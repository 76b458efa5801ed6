// bench_floor: the least a pass over the logs can cost. It read()s each file
// in blocks of 1 MiB and finds every line end with memchr, looking at nothing
// else, and prints the number of lines. bench/run times TALLIER's log phase
// against it.
//
//   bench_floor [-b KIB] FILE...    reads in blocks of KIB KiB instead
//
// (On some kernels a read of more than 64 KiB from the page cache costs
// several times as much per byte, so bench/run times both sizes.)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  size_t kib = 1024;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-b") == 0) {
    kib = std::strtoul(argv[2], nullptr, 10);
    first = 3;
  }
  if (kib == 0 || first >= argc) {
    std::fprintf(stderr, "usage: bench_floor [-b KIB] FILE...\n");
    return 2;
  }
  std::vector<char> block(kib << 10);
  unsigned long long lines = 0;
  for (int i = first; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    if (fd < 0) {
      std::perror(argv[i]);
      return 1;
    }
    for (;;) {
      const ssize_t n = read(fd, block.data(), block.size());
      if (n < 0) {
        std::perror(argv[i]);
        close(fd);
        return 1;
      }
      if (n == 0) break;
      const char* p = block.data();
      const char* const end = p + n;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) !=
             nullptr) {
        ++lines;
        ++p;
      }
    }
    close(fd);
  }
  std::printf("%llu\n", lines);
  return 0;
}
