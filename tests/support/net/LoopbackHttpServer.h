#pragma once

#include <winsock2.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the launcher's downloads: files from a folder or
// scripted answers per path (404, cut, slow or wrongly sized bodies). One request per
// connection; every wait is bounded and the server stops when the object goes.
class LoopbackHttpServer
{
public:
    struct Response
    {
        int status = 200;
        std::string body;
        // Content-Length sent; -1 sends the body's own size.
        long long declaredLength = -1;
        // Closes the connection after this many body bytes; -1 sends all.
        long long cutAfter = -1;
        // Sends the body in chunks of this size with a pause after each (0: at once).
        size_t chunkSize = 0;
        int chunkPauseMs = 0;
        // Called on the server thread once the first chunk is out (a test stops its run there).
        std::function<void()> afterFirstChunk;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // False when no loopback port could be bound.
    bool Start();
    unsigned short Port() const { return m_port; }
    // "127.0.0.1:port/": a patch location, without scheme.
    std::string Location() const;

    // Serves every file below folder at its relative path.
    void ServeFolder(const std::string& folder);
    // Answers path (beginning with "/") with response from now on.
    void Serve(const std::string& path, const Response& response);
    // Answers the next request of path with response, before any permanent answer.
    void ServeOnce(const std::string& path, const Response& response);
    // Called for each request, on the server thread.
    void OnRequest(const std::function<void(const std::string& path)>& hook);

    int RequestCount(const std::string& path) const;

private:
    void Run();
    void Handle(SOCKET client);
    Response Answer(const std::string& path);
    static bool SendAll(SOCKET client, const char* bytes, size_t count);

    SOCKET m_listener;
    unsigned short m_port;
    std::thread m_thread;
    std::atomic<bool> m_stopping;
    mutable std::mutex m_lock;
    std::string m_folder;
    std::map<std::string, Response> m_answers;
    std::map<std::string, std::deque<Response>> m_onceAnswers;
    std::map<std::string, int> m_requestCounts;
    std::function<void(const std::string&)> m_onRequest;
};
