#pragma once
// Files and folders of a test that remove themselves.

#include <string>

#include "tests/support/StreamBuilder.h"

namespace test {

// A file under $TMPDIR (or /tmp) with a name of its own.
class TempFile {
public:
    explicit TempFile(const Bytes& content, const std::string& suffix = ".ts");
    explicit TempFile(const std::string& suffix = ".ts");  // no file yet
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }
    void Write(const Bytes& content) const;

private:
    std::string m_path;
};

// A folder under $TMPDIR (or /tmp), removed with what is in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    // The path of `name` in the folder, and the same after writing `content` there.
    std::string File(const std::string& name) const;
    std::string Write(const std::string& name, const Bytes& content) const;

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const Bytes& content);
Bytes ReadFile(const std::string& path);

}  // namespace test
