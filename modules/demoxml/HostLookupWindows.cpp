// HostLookup on Windows, which has no getaddrinfo_a: the lookup runs on a
// thread of its own. A lookup given up is left to its thread, which frees
// it when the answer comes.
#include "HostLookup.h"

#include <atomic>
#include <memory>
#include <thread>

namespace demoxml {

namespace {

struct Lookup {
    std::string host;
    std::string service;
    std::atomic<bool> done{false};
    std::vector<HostLookup::Address> found;  // written by the thread before done
};

}  // namespace

// Shared with the lookup's thread, which holds it as long as it runs.
struct HostLookup::Request {
    std::shared_ptr<Lookup> lookup;
};

namespace {

std::vector<HostLookup::Address> lookUp(const std::string& host, const std::string& service) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) {
        return {};
    }
    std::vector<HostLookup::Address> out = HostLookup::addressesOf(list);
    freeaddrinfo(list);
    return out;
}

}  // namespace

void HostLookup::start(const std::string& host, uint16_t port) {
    cancel();
    found.clear();
    // Winsock must be started before getaddrinfo: opening a socket does it.
    tarvine::portable::closeSocket(tarvine::portable::openStreamSocket(AF_INET));
    auto shared = std::make_shared<Lookup>();
    shared->host = host;
    shared->service = std::to_string(port);
    std::thread([shared] {
        shared->found = lookUp(shared->host, shared->service);
        shared->done = true;
    }).detach();
    request = new Request{shared};
}

bool HostLookup::pending() const { return request != nullptr && !request->lookup->done; }

std::vector<HostLookup::Address> HostLookup::take() {
    if (request != nullptr && !pending()) {
        found = std::move(request->lookup->found);
        cancel();
    }
    return std::move(found);
}

void HostLookup::cancel() {
    delete request;
    request = nullptr;
}

}  // namespace demoxml
