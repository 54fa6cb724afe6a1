/*
 * Picks unique paths under the temp root and ties what lies there to an object's lifetime:
 * constructors choose the name, destructors delete it. Content passes through the two free
 * functions at the end, which work in binary mode so that bytes stay unchanged.
 */
#include "tests/support/TempFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {

namespace {

std::string TempRoot() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the paths would start at the filesystem root.
    return dir && *dir ? dir : "/tmp";
}

std::string NewTempPath(const std::string& suffix) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the atomic counter separates calls
    // and threads within one.
    return TempRoot() + "/orbitrax-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix;
}

}  // namespace

TempFile::TempFile(const std::string& suffix) : m_path(NewTempPath(suffix)) {}

TempFile::TempFile(const Bytes& content, const std::string& suffix) : m_path(NewTempPath(suffix)) { Write(content); }

TempFile::~TempFile() { std::remove(m_path.c_str()); }

void TempFile::Write(const Bytes& content) const { WriteFile(m_path, content); }

TempDir::TempDir() {
    std::string tmpl = TempRoot() + "/orbitrax-test-XXXXXX";
    // mkdtemp fills in the X's inside tmpl itself and creates the folder, so create_directories
    // has work to do only for the fallback name.
    m_path = mkdtemp(tmpl.data()) ? tmpl : NewTempPath(".dir");
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::File(const std::string& name) const { return m_path + "/" + name; }

std::string TempDir::Write(const std::string& name, const Bytes& content) const {
    const std::string path = File(name);
    WriteFile(path, content);
    return path;
}

void WriteFile(const std::string& path, const Bytes& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace test
