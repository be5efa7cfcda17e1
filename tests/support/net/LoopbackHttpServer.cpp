/*
 * Runs a one-thread HTTP responder on a system-chosen loopback port, so that a client can be
 * tested against scripted and deliberately faulty replies. Start opens the listener and launches
 * Run, which accepts one connection at a time and passes it to Handle; Handle reads the head, asks
 * Answer for the response and sends it. The test sets answers while the server thread looks them
 * up, so both sides take m_lock. The atomic m_stopping ends the loops.
 */
#include "tests/support/net/LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

const int kAcceptPollMs = 50;
const int kRequestWaitMs = 5000;
const size_t kMaxRequestSize = 16 * 1024;

// A timeout (0) and a select error (-1) both give false. 5000 ms becomes 5 s and 0 microseconds,
// 50 ms becomes 0 s and 50000.
bool ReadableWithin(SOCKET socket, int milliseconds)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait = { milliseconds / 1000, (milliseconds % 1000) * 1000 };
    return select(0, &readable, nullptr, nullptr, &wait) > 0;
}

const char* StatusText(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

}

LoopbackHttpServer::LoopbackHttpServer() : m_listener(INVALID_SOCKET), m_port(0), m_stopping(false)
{
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag must be set before the join, or Run would never leave its loop. The listener is
    // closed only after the join, because the thread still polls it until then.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
    // A port other than 0 means Start succeeded and its WSAStartup is still open; a failed Start
    // has already done its own cleanup.
    if (m_port != 0)
        WSACleanup();
}

bool LoopbackHttpServer::Start()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof(address);
    // The calls run left to right and stop at the first failure. Binding to port 0 lets the system
    // choose, and getsockname writes the chosen port back into address.
    if (m_listener == INVALID_SOCKET || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        WSACleanup();
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
    return true;
}

std::string LoopbackHttpServer::Location() const
{
    return "127.0.0.1:" + std::to_string(m_port) + "/";
}

void LoopbackHttpServer::ServeFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_folder = folder;
}

void LoopbackHttpServer::Serve(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers[path] = response;
}

void LoopbackHttpServer::ServeOnce(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_onceAnswers[path].push_back(response);
}

void LoopbackHttpServer::OnRequest(const std::function<void(const std::string& path)>& hook)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_onRequest = hook;
}

int LoopbackHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_requestCounts.find(path);
    return found == m_requestCounts.end() ? 0 : found->second;
}

void LoopbackHttpServer::Run()
{
    while (!m_stopping)
    {
        if (!ReadableWithin(m_listener, kAcceptPollMs))
            continue;
        SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // The head and the body go in separate sends; without this the body waits for the
        // client's delayed acknowledgement of the head.
        BOOL noDelay = TRUE;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        Handle(client);
        closesocket(client);
    }
}

LoopbackHttpServer::Response LoopbackHttpServer::Answer(const std::string& path)
{
    std::function<void(const std::string&)> hook;
    Response response;
    {
        // The hook is only copied under the lock and is called after its release: m_lock is not
        // recursive, so a hook that calls Serve or RequestCount would otherwise deadlock. By then
        // the request is counted and its response chosen, so an answer changed in the hook applies
        // from the next request.
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_requestCounts[path];
        hook = m_onRequest;
        auto once = m_onceAnswers.find(path);
        auto permanent = m_answers.find(path);
        // A used-up queue stays in the map, so it is also checked for being empty.
        if (once != m_onceAnswers.end() && !once->second.empty())
        {
            response = once->second.front();
            once->second.pop_front();
        }
        else if (permanent != m_answers.end())
            response = permanent->second;
        else
        {
            std::ifstream file(m_folder + path, std::ios::binary);
            if (m_folder.empty() || !file || path.find("..") != std::string::npos)
                response.status = 404;
            else
            {
                std::ostringstream bytes;
                bytes << file.rdbuf();
                response.body = bytes.str();
            }
        }
    }
    if (hook)
        hook(path);
    return response;
}

bool LoopbackHttpServer::SendAll(SOCKET client, const char* bytes, size_t count)
{
    while (count > 0)
    {
        int sent = send(client, bytes, static_cast<int>(count), 0);
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

void LoopbackHttpServer::Handle(SOCKET client)
{
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos)
    {
        // The size is checked before each read, so a head can reach 16384 + 2048 = 18432 bytes
        // before the connection is dropped. The 5 s limit holds for each read, not for the whole
        // head.
        if (m_stopping || request.size() > kMaxRequestSize || !ReadableWithin(client, kRequestWaitMs))
            return;
        int received = recv(client, buffer, sizeof(buffer), 0);
        if (received <= 0)
            return;
        request.append(buffer, static_cast<size_t>(received));
    }
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    // "/a.bin?x=1" becomes "/a.bin"; without a question mark find gives npos and the whole target
    // stays.
    target = target.substr(0, target.find('?'));
    Response response = Answer(target);
    // Any status but 200 replaces a scripted body with a short page. This comes before the length
    // is taken, so a 404 declares the page's 22 bytes.
    if (response.status != 200)
        response.body = "<html>" + std::string(StatusText(response.status)) + "</html>";
    long long declared =
        response.declaredLength >= 0 ? response.declaredLength : static_cast<long long>(response.body.size());
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) +
                       "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(declared) +
                       "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
    if (!SendAll(client, head.data(), head.size()) || method == "HEAD")
        return;
    size_t total = response.body.size();
    // Only the bytes sent are cut, not the length declared: a 1000-byte body with cutAfter 300 is
    // announced as 1000 and ends after 300.
    if (response.cutAfter >= 0 && static_cast<size_t>(response.cutAfter) < total)
        total = static_cast<size_t>(response.cutAfter);
    // A total of 1000 with chunkSize 400 goes out as 400, 400 and 200. An empty body skips the
    // loop, so a chunk of 0 cannot stall it and afterFirstChunk is not called.
    size_t chunk = response.chunkSize == 0 ? total : response.chunkSize;
    bool first = true;
    for (size_t offset = 0; offset < total && !m_stopping; offset += chunk)
    {
        size_t count = std::min(chunk, total - offset);
        if (!SendAll(client, response.body.data() + offset, count))
            return;
        if (first && response.afterFirstChunk)
            response.afterFirstChunk();
        first = false;
        if (response.chunkPauseMs > 0)
            Sleep(static_cast<DWORD>(response.chunkPauseMs));
    }
    shutdown(client, SD_SEND);
    // Lets the client read to the end before the socket goes.
    if (ReadableWithin(client, 100))
        recv(client, buffer, sizeof(buffer), 0);
}
