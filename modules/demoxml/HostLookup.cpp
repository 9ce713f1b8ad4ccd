/*
 * Looks up a host without waiting for a name server. start first tries the text as a numeric
 * address and otherwise hands a Request to getaddrinfo_a; pending and take then read its state,
 * and cancel gives it up or frees it once finished.
 */
#include "HostLookup.h"

namespace demoxml {

// The gaicb points at the strings and hints beside it, so the whole must stay in place until the
// library is done.
struct HostLookup::Request {
    std::string host;
    std::string service;
    addrinfo hints{};
    gaicb call{};
};

void HostLookup::start(const std::string& host, uint16_t port) {
    cancel();
    found.clear();
    auto* next = new Request{host, std::to_string(port), {}, {}};
    next->hints.ai_family = AF_UNSPEC;
    next->hints.ai_socktype = SOCK_STREAM;
    // Makes getaddrinfo fail on a name instead of asking a name server.
    next->hints.ai_flags = AI_NUMERICHOST;
    addrinfo* numeric = nullptr;
    if (getaddrinfo(next->host.c_str(), next->service.c_str(), &next->hints, &numeric) == 0) {
        found = addressesOf(numeric);
        freeaddrinfo(numeric);
        delete next;
        return;
    }
    next->hints.ai_flags = 0;
    next->call.ar_name = next->host.c_str();
    next->call.ar_service = next->service.c_str();
    next->call.ar_request = &next->hints;
    gaicb* list[] = {&next->call};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        delete next;   // not started: the host counts as not known
        return;
    }
    request = next;
}

bool HostLookup::pending() const { return request != nullptr && gai_error(&request->call) == EAI_INPROGRESS; }

std::vector<HostLookup::Address> HostLookup::take() {
    if (request != nullptr && !pending()) {
        if (gai_error(&request->call) == 0) {
            found = addressesOf(request->call.ar_result);
        }
        // The addresses are copied by now, so this frees the finished request with its result
        // list.
        cancel();
    }
    return std::move(found);
}

void HostLookup::cancel() {
    if (request == nullptr) {
        return;
    }
    if (gai_cancel(&request->call) == EAI_NOTCANCELED) {
        // The C library is still writing into it: it is left to the library, not freed under it.
        request = nullptr;
        return;
    }
    if (request->call.ar_result != nullptr) {
        freeaddrinfo(request->call.ar_result);
    }
    delete request;
    request = nullptr;
}

}  // namespace demoxml
