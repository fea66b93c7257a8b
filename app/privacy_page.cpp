/*
 * Keeps the address of the privacy page and builds file addresses from paths. The address starts
 * as the page's bare name and stays so until setPrivacyPolicyAddress replaces it.
 */
#include "app/privacy_page.h"

#include <utility>

namespace {

std::string& address() {
    static std::string current = kPrivacyPageName;
    return current;
}

bool plainInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '/':
        case '-':
        case '.':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

}  // namespace

const std::string& privacyPolicyAddress() { return address(); }

void setPrivacyPolicyAddress(std::string value) { address() = std::move(value); }

std::string fileAddressOf(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') return "";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned, so a byte above 0x7F gives a table index from 0 to 15, not a negative one: 0xC3
    // becomes "%C3".
    for (unsigned char c : absolutePath) {
        if (plainInPath(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}
