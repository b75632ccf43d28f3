#pragma once
// Word-level parsing of command lines. A line is the command word followed by
// tag/value pairs in any order; every lookup searches the whole line for the
// tag as a blank-delimited word (case-sensitive), so no line is split once.
// Only the blank (code 32) separates words; tabs are ordinary characters,
// but a value ignores every byte below '!' at its ends (a value followed by
// a tab is that value).
#include <string>
#include <string_view>
#include <vector>

#include "nbcore/base/Text.h"

namespace nimbrel {

// Codes of the line-parsing operations.
constexpr int TOKEN_OK = 0;
constexpr int TOKEN_TAG_NOT_FOUND = -201;
constexpr int TOKEN_BAD_BOOLEAN = -202;
constexpr int TOKEN_BAD_FILENAME = -203; // file-name tag without "(...)" right after it
constexpr int TOKEN_BAD_LIST = -205;     // list tag without "{...}" right after it

// Limits of a value word and of a list element; longer ones are refused with a
// TCommandError naming the tag.
constexpr size_t MAX_VALUE_WORD = 80;
constexpr size_t MAX_LIST_ELEMENT = 254;

// Text operations (TrimSpaces comes from nbcore/base/Text.h).
std::string StrReverse(std::string_view s);
std::string TrimLeftSpaces(std::string_view s);
std::string TrimRightSpaces(std::string_view s);
std::string PadWithSpaces(std::string_view s);
// Plain case-sensitive substring test.
bool ContainsText(std::string_view line, std::string_view text);
// Whether the tag stands in the line as a word of its own.
bool ContainsTag(std::string_view line, std::string_view tag);

// First word of the line (leading blanks skipped).
std::string GetCommandWord(std::string_view line);
// The n-th blank-separated word of the line, 0 being the command word; empty when absent.
std::string GetWord(std::string_view line, int n);

// The word after the tag, without control bytes at its ends; a tag at the
// end of the line yields an empty word.
int GetValueToken(std::string_view line, std::string_view tag, std::string& value);
// The word after the tag as a name (an alias): false when the tag is absent
// or has no word after it, for an empty word names nothing.
bool GetNameToken(std::string_view line, std::string_view tag, std::string& name);
int GetBooleanValue(std::string_view line, std::string_view tag, bool& value);
// The word read as a number: the whole word must be one (see ReadRealValue);
// otherwise, and for an empty word, a TCommandError names the tag and the
// word. An integer beyond 32 bits, with an exponent, or with a point followed
// by anything but zeros, is refused ("2.0" is 2).
int GetIntegerValue(std::string_view line, std::string_view tag, int& value);
int GetRealValue(std::string_view line, std::string_view tag, double& value);
// The text between "(" and the next ")"; the "(" must be the first non-blank
// after the tag, and a blank or the end of the line must follow the ")"
// (TOKEN_BAD_FILENAME otherwise). The text is returned as it stands (callers
// trim it).
int GetParenthesisedValue(std::string_view line, std::string_view tag, std::string& value);

// Brace lists: "{" must be the first non-blank after the tag and a "}" must
// follow. "{}" (or only blanks inside) is the empty list; an empty element,
// last ones included, is an empty text (0 as a number).
// A list of names (GetValueList, ParseValueList) must have a blank, a comma
// or the end of the line after its "}" (a name cannot hold a "}"). A list of
// numbers or flags ends at its first "}", whatever follows it ("{1,2}," and
// "{10, 10}." are read); each element is read as the single values are, and
// a "{" inside one means its "}" is missing (TOKEN_BAD_LIST).
int GetValueList(std::string_view line, std::string_view tag, std::vector<std::string>& elements);
int GetBooleanList(std::string_view line, std::string_view tag, std::vector<bool>& values);
int GetIntegerList(std::string_view line, std::string_view tag, std::vector<int>& values);
int GetRealList(std::string_view line, std::string_view tag, std::vector<double>& values);
// The refusal of a list that was not read: the caller's text when its tag is
// missing, else "bad array format for tag " and the tag, for a tag that
// stands in the line is not missing.
std::string ListRefusal(int code, std::string_view tag, std::string missing);
// text starts at "{". TOKEN_OK or TOKEN_BAD_LIST.
int ParseValueList(std::string_view text, std::vector<std::string>& elements);

// "on"/"true" and "off"/"false", any case; blanks around (bytes below '!') ignored.
int ParseBoolean(std::string_view text, bool& value);

// Replies: "{", elements joined by ", ", "}"; reals with 12 significant digits.
std::string FormatRealList(const double* values, int n);
std::string FormatRealList(const std::vector<double>& values);
std::string FormatIntegerList(const long* values, int n);
std::string FormatIntegerList(const std::vector<long>& values);
std::string FormatIntegerList(const std::vector<int>& values);

// One of the 80 words no alias may be (any case).
bool IsReservedWord(std::string_view word);

} // namespace nimbrel
