// The submission service running in the test's own process on a free loopback port, with its log lines kept for
// the test to read. Stopped when it goes out of scope.
#pragma once

#include "tools/submission-service/SubmissionServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace kw {
namespace test {

class RunningServer {
public:
    RunningServer(const wv::ServiceSettings& service, wv::ServerSettings server = wv::ServerSettings())
        : _service(service), _server(_service, withFreePort(server), [this](const std::string& line) { keep(line); }) {
        std::string error;
        EXPECT_TRUE(_server.start(error)) << error;
    }

    int getPort() const { return _server.getPort(); }
    void stop() { _server.stop(); }
    std::vector<std::string> getLog() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _log;
    }
    std::string lastLogLine() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _log.empty() ? "" : _log.back();
    }

private:
    static wv::ServerSettings withFreePort(wv::ServerSettings settings) {
        settings.address = "127.0.0.1";
        settings.port = 0;
        return settings;
    }
    void keep(const std::string& line) {
        std::lock_guard<std::mutex> lock(_mutex);
        _log.push_back(line);
    }

    // The log is made before the server and outlives it, as the server logs until it has stopped.
    std::mutex _mutex;
    std::vector<std::string> _log;
    wv::SubmissionService _service;
    wv::SubmissionServer _server;
};

} // namespace test
} // namespace kw
