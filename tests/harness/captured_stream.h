#pragma once

// What the test process itself writes to its standard output or standard
// error while a test holds one of these, caught in a file of a scratch
// folder of its own. GoogleTest's CaptureStdout and CaptureStderr would do
// the same, but make their file in /tmp whatever TMPDIR says (GoogleTest
// 1.12, as Debian ships it): outside the build tree.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "test_files.h"

class CapturedStream {
public:
    // `stream` is 1 for standard output, 2 for standard error.
    explicit CapturedStream(int stream) : stream_(stream), path_(dir_.file("captured")) {
        std::fflush(nullptr);
#ifdef _WIN32
        // In text mode, as the standard streams are there.
        const int file = _open(path_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0600);
        saved_ = file < 0 ? -1 : _dup(stream);
        const bool caught = saved_ >= 0 && _dup2(file, stream) == 0;
#else
        const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        saved_ = file < 0 ? -1 : dup(stream);
        const bool caught = saved_ >= 0 && dup2(file, stream) >= 0;
#endif
        if (file >= 0) {
            closeDescriptor(file);
        }
        if (!caught) {
            if (saved_ >= 0) {
                closeDescriptor(saved_);
                saved_ = -1;
            }
            ADD_FAILURE() << "could not catch stream " << stream << " in " << path_;
        }
    }
    ~CapturedStream() { putBack(); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    // Puts the stream back as it was and returns what was written to it
    // meanwhile (on Windows with each CR LF turned back into LF).
    std::string take() {
        putBack();
#ifdef _WIN32
        return undoPlatformOutput(readWholeFile(path_, kLargestOutput));
#else
        return readWholeFile(path_, kLargestOutput);
#endif
    }

private:
    static void closeDescriptor(int descriptor) {
#ifdef _WIN32
        _close(descriptor);
#else
        close(descriptor);
#endif
    }

    void putBack() {
        if (saved_ < 0) {
            return;
        }
        std::fflush(nullptr);
#ifdef _WIN32
        _dup2(saved_, stream_);
#else
        dup2(saved_, stream_);
#endif
        closeDescriptor(saved_);
        saved_ = -1;
    }

    ScratchDir dir_;
    int stream_;
    std::string path_;
    int saved_ = -1;
};
