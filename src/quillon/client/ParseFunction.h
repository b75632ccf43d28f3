#pragma once
// Reads values out of the engine's reply texts: the word after a key, boolean
// words, integers and brace lists. Mirrors the engine's own tag reader, so every
// reply the engine writes can be read back. Lists come back as vectors whose
// size is the element count (element i of the reply is at index i - 1).
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Result codes shared with the engine client. Engine results use the same
// channel: below zero failure, zero success, above zero success with a text.
constexpr int SUCCESS = 0;
constexpr int PARSE_NOT_FOUND = -201;    // key absent
constexpr int PARSE_BAD_BOOLEAN = -202;  // boolean word not recognised
constexpr int WRONG_OBJECT_CLASS = -204; // an alias holds an object of another kind

constexpr char LIST_OPEN = '{';
constexpr char LIST_CLOSE = '}';
constexpr char LIST_SEPARATOR = ',';
constexpr const char* LIST_SEPARATOR_WRITTEN = ", ";
constexpr char FILE_OPEN = '(';
constexpr char FILE_CLOSE = ')';

// Only the blank character counts as a blank here; tabs stay.
std::string ReverseText(std::string_view text);
std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);
std::string TrimBlanks(std::string_view text);
std::string PadWithBlanks(std::string_view text);

// "on"/"true" and "off"/"false", letter case counting; flag untouched on failure.
int ParseBooleanWord(std::string_view text, bool& flag);
// Plain substring test, not whole-word.
bool TextContains(std::string_view text, std::string_view part);

// The word after the first whole-word occurrence of key (possibly empty).
int GetReplyValue(std::string_view reply, std::string_view key, std::string& value);
int GetReplyBoolean(std::string_view reply, std::string_view key, bool& flag);
// Raises ConversionError when the value is not an integer.
int GetReplyInteger(std::string_view reply, std::string_view key, int& value);

// The elements of the first brace list after key; PARSE_NOT_FOUND when the key
// is absent or no "{" follows it.
int GetReplyList(std::string_view reply, std::string_view key, std::vector<std::string>& items);
// Splits a text beginning at "{": elements up to each "," or the "}", the blank
// after each comma kept. An empty list gives one empty element.
std::vector<std::string> SplitReplyList(std::string_view fromBrace);
// As GetReplyList with each element read as a real; ConversionError on a bad
// element. The integer list stores the nearest integer.
int GetReplyIntegerList(std::string_view reply, std::string_view key, std::vector<int>& values);
int GetReplyRealList(std::string_view reply, std::string_view key, std::vector<double>& values);

} // namespace quillon
