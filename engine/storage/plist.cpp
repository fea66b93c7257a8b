// XML property lists into Values.
//
// Strict about structure (a dictionary is key, value, key, value ...), lenient about blanks: an
// empty <integer/> or <real/> is 0, blanks around numbers and inside base64 data are ignored. The
// first fault makes the whole file count as broken: one log line, an empty dictionary.

#include "engine/storage/plist.h"

#include <cerrno>
#include <cstdlib>
#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/storage/file_utils.h"

namespace engine {
namespace {

// Spelled out rather than using std::isspace, whose result depends on the locale and which is
// undefined for negative char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Narrows the half-open range [b, e) from both ends. All-blank input ends with b == e and gives
// "", which the callers test to spot empty numbers and empty files.
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// All character data directly inside an element (text and CDATA, comments skipped).
std::string textOf(const pugi::xml_node& node) {
    std::string out;
    // Only direct children count, so a comment splitting the text does no harm: "ab<!-- x -->cd"
    // gives "abcd". Text inside nested elements is left out.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
    return out;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Shifts six bits per digit into `bits` and emits a byte whenever eight are waiting; `count` is
// the number not yet emitted. For "TWFu", T (19) and W (22) make 1238 with count 12; 1238 >> 4 is
// 77, the first byte, and four bits wait for the next digit. Old bits falling off the top of
// `bits` were already emitted.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (char c : text) {
        if (isBlank(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int digit = base64Digit(c);
        if (digit < 0 || padding) return false;  // a stray character, or data after the padding
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>((bits >> count) & 0xFF));
        }
    }
    // Leftover bits are dropped and padding is optional: "TQ" and "TQ==" both give the single byte
    // 77.
    return true;
}

// Recursive converter from XML nodes to Values. A false return travels straight up through every
// level, and `out` is assigned only on success, so no half-built container escapes.
class Parser {
public:
    std::string error;

    // `depth` counts the containers around this node. The top dictionary has depth 0, so with a
    // limit of 64 the 65th nested container is refused, which also bounds the recursion.
    bool convert(const pugi::xml_node& node, int depth, Value& out) {
        const std::string name = node.name();
        if (name == "dict" || name == "array") {
            if (depth >= kMaxPlistDepth)
                return fail("nested deeper than " + std::to_string(kMaxPlistDepth) + " levels");
            return name == "dict" ? convertDict(node, depth, out) : convertArray(node, depth, out);
        }
        if (name == "string" || name == "date") {
            // Not trimmed, unlike numbers: blanks in a string are content. Dates stay plain text.
            out = Value(textOf(node));
            return true;
        }
        if (name == "integer") {
            std::string text = trimmed(textOf(node));
            if (text.empty()) {
                out = Value(int64_t{0});
                return true;
            }
            // strtoll reports overflow through errno but never resets it, so a stale ERANGE would
            // reject a good number.
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(text.c_str(), &end, 10);
            // Text without digits leaves `end` at its first character, so this one test catches
            // both "abc" and "12px".
            if (errno == ERANGE || *end != '\0') return fail("bad integer \"" + text + "\"");
            out = Value(static_cast<int64_t>(v));
            return true;
        }
        if (name == "real") {
            std::string text = trimmed(textOf(node));
            if (text.empty()) {
                out = Value(0.0);
                return true;
            }
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (*end != '\0') return fail("bad real \"" + text + "\"");
            out = Value(v);
            return true;
        }
        if (name == "true" || name == "false") {
            out = Value(name == "true");
            return true;
        }
        if (name == "data") {
            std::vector<uint8_t> bytes;
            if (!decodeBase64(textOf(node), bytes)) return fail("bad base64 data");
            out = Value(std::move(bytes));
            return true;
        }
        return fail("unknown element <" + name + ">");
    }

private:
    // Keeps the first reason only, and returns false so that callers can fail in one statement.
    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    bool convertDict(const pugi::xml_node& node, int depth, Value& out) {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string(child.name()) != "key")
                return fail("<" + std::string(child.name()) + "> where a <key> belongs");
            std::string key = textOf(child);
            pugi::xml_node value = child.next_sibling();
            while (value && value.type() != pugi::node_element) value = value.next_sibling();
            // Two keys in a row are an error naming the first, instead of the second being taken
            // as a value and shifting all later pairs.
            if (!value || std::string(value.name()) == "key") return fail("key \"" + key + "\" has no value");
            Value v;
            if (!convert(value, depth + 1, v)) return false;
            // When a key occurs twice, the later value wins.
            map[key] = std::move(v);
            // The loop's own step then moves on past the value; otherwise the value would be
            // examined as the next key.
            child = value;
        }
        out = Value(std::move(map));
        return true;
    }

    bool convertArray(const pugi::xml_node& node, int depth, Value& out) {
        ValueVector list;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value v;
            if (!convert(child, depth + 1, v)) return false;
            list.push_back(std::move(v));
        }
        out = Value(std::move(list));
        return true;
    }
};

// Empty `why` on success.
ValueMap parse(const std::string& text, std::string& why) {
    if (text.compare(0, 6, "bplist") == 0) {
        why = "binary property lists are not supported (convert it to XML)";
        return {};
    }
    if (trimmed(text).empty()) {
        why = "empty file";
        return {};
    }
    pugi::xml_document doc;
    // The extra flag keeps blank text that is an element's only child, so a string of spaces
    // survives, while indentation between elements still creates no nodes.
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        why = std::string("malformed XML (") + result.description() + " at byte " +
              std::to_string(result.offset) + ")";
        return {};
    }
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) == "plist") {
        pugi::xml_node value = root.first_child();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        // `why` stays empty here, so this counts as success.
        if (!value) return {};  // <plist/>: an empty property list
        root = value;
    }
    if (std::string(root.name()) != "dict") {
        why = "the top level is <" + std::string(root.name()) + ">, not a dictionary";
        return {};
    }
    Parser parser;
    Value top;
    if (!parser.convert(root, 0, top)) {
        why = parser.error;
        return {};
    }
    return top.asMap();
}

}  // namespace

ValueMap parsePlist(const std::string& text, const std::string& origin) {
    // Success is judged by `why`, not by the map, since a valid dictionary may be empty too.
    std::string why;
    ValueMap map = parse(text, why);
    if (!why.empty()) logWarning("property list %s is broken: %s", origin.c_str(), why.c_str());
    return map;
}

ValueMap readPlistFile(const std::string& fileName) {
    FileUtils& files = FileUtils::instance();
    std::string text;
    if (!files.readFile(fileName, text)) return {};  // the miss is logged and recorded there
    std::string why;
    ValueMap map = parse(text, why);
    // Goes through FileUtils, unlike parsePlist, so the file also appears among the broken assets.
    if (!why.empty()) files.reportBrokenAsset(fileName, why);
    return map;
}

}  // namespace engine
