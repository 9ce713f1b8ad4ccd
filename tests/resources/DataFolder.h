// A temporary run folder for the resource tests: the test works inside it
// (so "data/..." paths land there), with a kernel whose log goes to the
// console, and a way to read back what the console showed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "kernel/Kernel.h"
#include "shell/Log.h"
#include "shell/Run.h"

namespace tarvine::test {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvine-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        kernel = std::make_unique<Kernel>();
        kernelInterface = kernel.get();
        getLog().setPrefixFlags(0);
        getLog().setDestinations(Log::toConsole);
        getLog().setEnabled(true);
    }

    void TearDown() override {
        kernel.reset();
        kernelInterface = nullptr;
        getLog().setEnabled(false);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }

    // Writes a file under the folder, making its sub-folders.
    void writeFile(const std::string& relative, const std::string& bytes) {
        std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string readFile(const std::string& relative) {
        std::ifstream in(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void beginConsole() { ::testing::internal::CaptureStdout(); }
    std::string endConsole() { return ::testing::internal::GetCapturedStdout(); }

    std::filesystem::path root;
    std::filesystem::path previous;
    std::unique_ptr<Kernel> kernel;
};

}  // namespace tarvine::test
