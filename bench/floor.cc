// bench_floor: the least a pass over the logs can cost. It read()s each file
// in blocks of 1 MiB and finds every line end with memchr, looking at nothing
// else, and prints the number of lines. bench/run times TALLIER's log phase
// against it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char> block(size_t{1} << 20);
  unsigned long long lines = 0;
  for (int i = 1; i < argc; ++i) {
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
