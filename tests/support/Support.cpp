/*
 * Creates a uniquely named folder for a test and deletes it with its contents when the object
 * goes.
 */
#include "support/Support.h"

#include <cstdlib>
#include <stdexcept>

namespace lj::test {

TempDir::TempDir() {
    const char* base = std::getenv("LJ_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::string tmpl = (root / "lintasjawa-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace lj::test
