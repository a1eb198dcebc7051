// A stand-in main program for the launcher's tests: appends its arguments,
// each as hexadecimal bytes, as one line to "argv.log" beside itself.
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    std::string dir(self, static_cast<std::size_t>(n));
    dir.resize(dir.rfind('/') + 1);
    FILE* log = std::fopen((dir + "argv.log").c_str(), "a");
    if (!log) return 1;
    std::fprintf(log, "%d", argc - 1);
    for (int i = 1; i < argc; ++i) {
        std::fputc(' ', log);
        std::fputc('[', log);
        for (const char* p = argv[i]; *p; ++p) std::fprintf(log, "%02x", static_cast<unsigned char>(*p));
        std::fputc(']', log);
    }
    std::fputc('\n', log);
    std::fclose(log);
    return 0;
}
