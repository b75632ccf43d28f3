/*
 * Picks values out of reply texts made of blank-separated words. The GetReply functions locate a
 * key with FindKeyEnd, take the next word or the next brace list, and the typed ones convert what
 * was taken. An absent key or an unknown boolean word comes back as a result code, while a text
 * that is not a number throws. The numeric lists are read into a local vector first, so the
 * caller's vector changes only when each element has converted.
 */
#include "quillon/client/ParseFunction.h"

#include <cmath>
#include <limits>

#include "quillon/client/NumberText.h"

namespace quillon {

std::string ReverseText(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

std::string TrimLeadingBlanks(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    return std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

std::string TrimBlanks(std::string_view text) { return TrimTrailingBlanks(TrimLeadingBlanks(text)); }

std::string PadWithBlanks(std::string_view text) {
    std::string padded;
    padded.reserve(text.size() + 2);
    padded += ' ';
    padded += text;
    padded += ' ';
    return padded;
}

int ParseBooleanWord(std::string_view text, bool& flag) {
    const std::string word = TrimBlanks(text);
    if (word == "on" || word == "true") {
        flag = true;
        return SUCCESS;
    }
    if (word == "off" || word == "false") {
        flag = false;
        return SUCCESS;
    }
    return PARSE_BAD_BOOLEAN;
}

bool TextContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

namespace {

// Finds the key as a whole word; returns the position in the unpadded reply just
// after the key, or npos.
size_t FindKeyEnd(std::string_view reply, std::string_view key) {
    const std::string trimmedKey = TrimBlanks(key);
    if (trimmedKey.empty()) return std::string_view::npos;
    // The pads let a key match at the very start or end of the reply and keep "put" from matching
    // inside "inputs".
    const std::string paddedKey = PadWithBlanks(trimmedKey);
    const std::string paddedReply = PadWithBlanks(reply);
    const size_t match = paddedReply.find(paddedKey);
    if (match == std::string::npos) return std::string_view::npos;
    // The padded match ends on the blank after the key; in the reply that blank
    // is one place earlier (the leading pad), so the key's end is match + size - 2.
    const size_t end = match + paddedKey.size() - 2;
    // For the reply "rows 5" and the key "rows", the match is at 0 and the padded key has 6
    // characters, so the end is 4, the blank before "5".
    return end <= reply.size() ? end : reply.size();
}

} // namespace

int GetReplyValue(std::string_view reply, std::string_view key, std::string& value) {
    size_t pos = FindKeyEnd(reply, key);
    if (pos == std::string_view::npos) return PARSE_NOT_FOUND;
    while (pos < reply.size() && reply[pos] == ' ') ++pos;
    // When the key is the last word, the value is empty and the result still SUCCESS;
    // GetReplyBoolean then answers PARSE_BAD_BOOLEAN and GetReplyInteger throws.
    size_t end = pos;
    while (end < reply.size() && reply[end] != ' ') ++end;
    value.assign(reply.substr(pos, end - pos));
    return SUCCESS;
}

int GetReplyBoolean(std::string_view reply, std::string_view key, bool& flag) {
    std::string value;
    const int code = GetReplyValue(reply, key, value);
    if (code != SUCCESS) return code;
    return ParseBooleanWord(value, flag);
}

int GetReplyInteger(std::string_view reply, std::string_view key, int& value) {
    std::string text;
    const int code = GetReplyValue(reply, key, text);
    if (code != SUCCESS) return code;
    value = ParseInteger(text);
    return SUCCESS;
}

std::vector<std::string> SplitReplyList(std::string_view fromBrace) {
    std::vector<std::string> items;
    if (fromBrace.empty() || fromBrace.front() != LIST_OPEN) return items;
    size_t pos = 1;
    std::string current;
    while (pos < fromBrace.size() && fromBrace[pos] != LIST_CLOSE) {
        if (fromBrace[pos] == LIST_SEPARATOR) {
            items.push_back(std::move(current));
            // A moved-from string has an unspecified content, so it is emptied before the next
            // element is gathered.
            current.clear();
        } else {
            current += fromBrace[pos];
        }
        ++pos;
    }
    // No separator follows the last element, so it is stored here, also when the text ends without
    // "}". For "{}" this stores one empty text, which the numeric readers refuse with
    // ConversionError.
    items.push_back(std::move(current));
    return items;
}

int GetReplyList(std::string_view reply, std::string_view key, std::vector<std::string>& items) {
    const size_t keyEnd = FindKeyEnd(reply, key);
    if (keyEnd == std::string_view::npos) return PARSE_NOT_FOUND;
    // Words between the key and the brace are skipped.
    const size_t brace = reply.find(LIST_OPEN, keyEnd);
    if (brace == std::string_view::npos) return PARSE_NOT_FOUND;
    items = SplitReplyList(reply.substr(brace));
    return SUCCESS;
}

int GetReplyRealList(std::string_view reply, std::string_view key, std::vector<double>& values) {
    std::vector<std::string> items;
    const int code = GetReplyList(reply, key, items);
    if (code != SUCCESS) return code;
    std::vector<double> read;
    read.reserve(items.size());
    for (const std::string& item : items) read.push_back(ParseReal(item));
    values = std::move(read);
    return SUCCESS;
}

int GetReplyIntegerList(std::string_view reply, std::string_view key, std::vector<int>& values) {
    std::vector<std::string> items;
    const int code = GetReplyList(reply, key, items);
    if (code != SUCCESS) return code;
    std::vector<int> read;
    read.reserve(items.size());
    for (const std::string& item : items) {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        const double real = std::nearbyint(ParseReal(item));
        // Tested before the cast, because converting a double outside the range of int is
        // undefined.
        if (real < std::numeric_limits<int>::min() || real > std::numeric_limits<int>::max())
            throw ConversionError("'" + TrimBlanks(item) + "' is not a valid integer value");
        read.push_back(static_cast<int>(real));
    }
    values = std::move(read);
    return SUCCESS;
}

} // namespace quillon
