/*
 * Turns old text files into data sets and back. Both loaders read the header, remember where the
 * rows begin, count the remaining words to learn the number of rows, then seek back and convert
 * them. The data loader reads ahead for each optional header part and seeks back when it is
 * absent, so those words are read again as row values. The caller's pointers are set last: a throw
 * leaves them unchanged, though notes may already have entries. The writers check their arguments
 * before they open the output, and Commit puts the file into place.
 */
#include "converters/common/TNBDataFiler.h"

#include <limits>
#include <optional>
#include <vector>

#include "converters/common/TOutFile.h"
#include "converters/common/TWordReader.h"
#include "converters/common/WordValues.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

constexpr const char* kLoad = "TNBDataFiler::LoadData";
constexpr const char* kTable = "TNBDataFiler::GetNerixFilerNormalisationInfo";
// Held as 64 bits so that counts are compared before they are narrowed to int32_t.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

[[noreturn]] void Throw(const std::string& detail, const char* kind, const char* where) {
    throw TException(detail, kind, where, nullptr);
}

[[noreturn]] void BadFormat() { Throw("Bad File Format", "File Error", kLoad); }

// The count word after a keyword: its leading integer, none for a missing word or no number.
std::optional<int64_t> ReadCount(TWordReader& in) {
    std::string_view w;
    int64_t v = 0;
    // Both failures look the same to the caller, which refuses the file either way.
    if (!in.Next(w) || !LeadingInteger(w, v)) return std::nullopt;
    return v;
}

// The word after a keyword, empty at the end of the file.
std::string ReadWordText(TWordReader& in) {
    std::string_view w;
    return in.Next(w) ? std::string(w) : std::string();
}

// The word's leading number, 0 when it has none; a word that is not wholly
// a number is noted, so that the value it became is not passed over silently.
double RowValue(std::string_view word, int64_t row, TOldFileNotes* notes) {
    double v = 0;
    bool whole = false;
    // A false return is treated as out of range and ends the load, while text after or instead of
    // a number is only noted: "12abc" becomes 12 and "abc" becomes 0.
    if (!LeadingDouble(word, v, &whole))
        Throw("Number out of range in row " + FormatInteger(row) + ": " + std::string(word), "File Error", kLoad);
    if (!whole && notes) notes->NoteNotNumber(row, word, v);
    return v;
}

// Rows of width words from here to the end; the words of an incomplete last row are left.
int32_t CountRows(TWordReader& in, uint64_t width, TOldFileNotes* notes) {
    // Counting runs to the end of the file, so the caller must remember its offset and seek back
    // before reading rows. The width is at least 1 in both loaders, as they refuse fewer than one
    // input.
    uint64_t words = in.CountWords();
    uint64_t rows = words / width;
    // With width 3, 11 words give 3 rows and 2 ignored words.
    if (notes) notes->ignoredWords = words % width;
    if (rows > static_cast<uint64_t>(kMaxCount)) Throw("Too many rows", "File Error", kLoad);
    return static_cast<int32_t>(rows);
}

void AppendValues(std::string& out, const double* values, int32_t count) {
    // A count of 0 never touches the pointer, which covers sets without outputs.
    for (int32_t i = 0; i < count; ++i) {
        AppendG(out, values[i], 15);
        out.push_back(' ');
    }
}

void AppendField8(std::string& out, double value) {
    std::string text = FormatG(value, 15);
    if (text.size() < 8) out.append(8 - text.size(), ' ');
    out += text;
}

} // namespace

void TOldFileNotes::NoteNotNumber(int64_t row, std::string_view word, double value) {
    // The list stops at kListed while the count goes on: 12 bad words give 10 entries and a count
    // of 12, from which the remaining 2 can be told.
    if (notNumbers.size() < kListed) notNumbers.push_back({row, std::string(word), value});
    ++notNumberCount;
}

// Expects the reader just behind the Min Max heading and takes four words per line, first for all
// inputs, then for all outputs. Line ends play no part. The description is changed only after the
// whole table has been read, and the lists then have exactly the lengths its setters demand.
void TNBDataFiler::GetNerixFilerNormalisationInfo(TWordReader& in, TNBNerixDataFileInfo& info) {
    // Each line: a label (Input, Output), an index (1:), the minimum and the maximum.
    auto readLines = [&in](int32_t count, const char* kind, std::vector<double>& mins, std::vector<double>& maxs) {
        std::string_view w;
        for (int32_t i = 0; i < count; ++i) {
            double bound[2] = {0, 0};
            for (int k = 0; k < 4; ++k) {
                if (!in.Next(w)) Throw("Bad File Format", kind, kTable);
                // Words 0 and 1, the label and the index, are skipped unchecked. For "Input 1: 0
                // 5", k = 2 stores 0 as the minimum and k = 3 stores 5 as the maximum.
                if (k >= 2 && !LeadingDouble(w, bound[k - 2]))
                    Throw("Number out of range in the Min/Max table: " + std::string(w), kind, kTable);
            }
            mins.push_back(bound[0]);
            maxs.push_back(bound[1]);
        }
    };
    std::vector<double> inMin, inMax, outMin, outMax;
    readLines(info.Inputs(), "File Error", inMin, inMax);
    readLines(info.Outputs(), "Filer Error", outMin, outMax);
    info.SetInputMin(inMin);
    info.SetInputMax(inMax);
    info.SetOutputMin(outMin);
    info.SetOutputMax(outMax);
}

void TNBDataFiler::LoadData(const std::string& fileName, std::unique_ptr<Data>& data,
                            std::unique_ptr<TNBDataFileInfo>& info, TOldFileNotes* notes) {
    TWordReader in(kLoad);
    if (!in.Open(fileName)) Throw("Unable to open file", "File Error", kLoad);

    // Header: up to INPUTS:, other words skipped.
    std::string title, description;
    std::string_view w;
    bool haveInputs = false;
    // Title and description take their whole line, so an "INPUTS:" inside either text does not end
    // the header. When a keyword is repeated, the last one counts.
    while (!haveInputs && in.Next(w)) {
        if (w == "TITLE:")
            title = in.RestOfLine();
        else if (w == "DESCRIPTION:")
            description = in.RestOfLine();
        else
            haveInputs = w == "INPUTS:";
    }
    if (!haveInputs) BadFormat();
    std::optional<int64_t> n = ReadCount(in);
    // The upper limit makes the later cast to int32_t exact.
    if (!n || *n < 1 || *n > kMaxCount) BadFormat();

    // The word after the inputs decides the kind; a word that is no keyword is the first value.
    int32_t code = NB_BP_DATA_FILE;
    // Stays 0 when the file has no OUTPUTS: part.
    int64_t m = 0;
    std::string normalised, normalisation;
    // Remembered so that a first row value, read here as a possible keyword, can be given back.
    uint64_t mark = in.Tell();
    if (in.Next(w)) {
        if (w == "OUTPUTS:") {
            std::optional<int64_t> count = ReadCount(in);
            if (!count || *count > kMaxCount) BadFormat();
            if (*count < 0) Throw("Number of outputs must be >= 0", "File Error", kLoad);
            m = *count;
        } else if (w == "NORMALISATION:") {
            code = NB_NERIX_DATA_FILE;
            normalisation = ReadWordText(in);
        } else if (w == "NORMALISED:") {
            code = NB_KOHONEN_DATA_FILE;
            normalised = ReadWordText(in);
        } else {
            in.Seek(mark);
        }
    }
    // NORMALISATION: may also follow OUTPUTS: or NORMALISED:, and then turns the file into a Nerix
    // one. If the word was given back above, it is read once more here and given back again.
    if (code != NB_NERIX_DATA_FILE) {
        mark = in.Tell();
        if (in.Next(w) && w == "NORMALISATION:") {
            code = NB_NERIX_DATA_FILE;
            normalisation = ReadWordText(in);
        } else {
            in.Seek(mark);
        }
    }

    const int32_t inputs = static_cast<int32_t>(*n);
    const int32_t outputs = static_cast<int32_t>(m);
    std::unique_ptr<TNBDataFileInfo> made;
    if (code == NB_NERIX_DATA_FILE) {
        auto nerix = std::make_unique<TNBNerixDataFileInfo>(fileName, title, description, normalisation, inputs,
                                                            outputs);
        // The Min/Max table, when its heading is there.
        mark = in.Tell();
        // Each word is compared before the next is fetched, because w points into the reader's
        // buffer, which a further read may move. If only "Min" matches, the seek below gives back
        // both words.
        bool table = in.Next(w) && EqualsNoCase(w, "Min") && in.Next(w) && EqualsNoCase(w, "Max");
        if (table)
            GetNerixFilerNormalisationInfo(in, *nerix);
        else
            in.Seek(mark);
        made = std::move(nerix);
    } else if (code == NB_KOHONEN_DATA_FILE) {
        made = std::make_unique<TNBKohDataFileInfo>(fileName, title, description, normalised);
    } else {
        made = std::make_unique<TNBDataFileInfo>(fileName, NB_BP_DATA_KIND, title, description, NB_BP_DATA_FILE);
    }

    // Rows: count them, then read them into a set of exactly that size.
    const uint64_t rowsStart = in.Tell();
    const uint64_t width = static_cast<uint64_t>(inputs) + static_cast<uint64_t>(outputs);
    const int32_t rows = CountRows(in, width, notes);
    // A file with a header and no rows yields an empty set here, not an error.
    auto set = std::make_unique<Data>(rows, inputs, outputs, false);
    if (rows > 0) {
        in.Seek(rowsStart);
        std::vector<double> row(width);
        for (int32_t r = 0; r < rows; ++r) {
            for (uint64_t j = 0; j < width; ++j) {
                // CountRows has already found rows * width words from this offset, so a word must
                // be there.
                NB_CHECK(in.Next(w));
                row[j] = RowValue(w, int64_t{r} + 1, notes);
            }
            set->AddRow(row.data(), outputs > 0 ? row.data() + inputs : nullptr, nullptr);
        }
    }
    // Nothing below can fail any more, so set and description change together.
    data = std::move(set);
    info = std::move(made);
}

// Reads rows of numbers that each end in one label word. Unlike the data loader it stops its
// header at the first word that is no keyword, so at least one word must follow the number of
// inputs: a file with only a header is refused.
void TNBDataFiler::LoadData(const std::string& fileName, std::unique_ptr<Data>& data,
                            std::unique_ptr<TNBLabelFileInfo>& info, TOldFileNotes* notes) {
    TWordReader in(kLoad);
    if (!in.Open(fileName)) Throw("Unable to open file", "File Error", kLoad);

    // Header: keywords until the first other word. The rows start right after
    // the (last) number of inputs, so INPUTS: is the last header line.
    std::string title, description;
    std::string_view w;
    std::optional<int64_t> n;
    uint64_t rowsStart = 0;
    for (;;) {
        if (!in.Next(w)) Throw("Unexpected end of file found", "File Error", kLoad);
        if (w == "TITLE:") {
            title = in.RestOfLine();
        } else if (w == "DESCRIPTION:") {
            description = in.RestOfLine();
        } else if (w == "INPUTS:") {
            if (!in.Next(w)) Throw("Unexpected end of file found", "File Error", kLoad);
            int64_t v = 0;
            // An unreadable count becomes 0 and is refused by the check after the loop, as is a
            // header without INPUTS:.
            n = LeadingInteger(w, v) ? v : 0;
            // Taken right after the count, because the word that ends the loop already belongs to
            // the first row and has to be read again.
            rowsStart = in.Tell();
        } else {
            break;
        }
    }
    if (!n || *n < 1) Throw("Inputs must be >= 1", "File Error", kLoad);
    if (*n > kMaxCount) Throw("Too many inputs", "File Error", kLoad);
    const int32_t inputs = static_cast<int32_t>(*n);
    auto made = std::make_unique<TNBLabelFileInfo>(fileName, title, description);

    in.Seek(rowsStart);
    // The label adds one word: with 2 inputs, "0.5 1 cat" is one row of width 3. The sum is made
    // in 64 bits, so the largest allowed count does not overflow.
    const uint64_t width = static_cast<uint64_t>(inputs) + 1;
    const int32_t rows = CountRows(in, width, notes);
    auto set = std::make_unique<Data>(rows, inputs, 0, true);
    if (rows > 0) {
        in.Seek(rowsStart);
        std::vector<double> row(static_cast<size_t>(inputs));
        for (int32_t r = 0; r < rows; ++r) {
            const int64_t rowNumber = int64_t{r} + 1;
            for (int32_t j = 0; j < inputs; ++j) {
                NB_CHECK(in.Next(w));
                row[static_cast<size_t>(j)] = RowValue(w, rowNumber, notes);
            }
            // The last word of the row is kept as text and does not go through RowValue, so a
            // label such as "7" is not converted or noted.
            NB_CHECK(in.Next(w));
            if (!IsValidLabelName(w))
                Throw("Label \"" + std::string(w) + "\" in row " + FormatInteger(rowNumber) +
                          " cannot be held by a data-set file",
                      "File Error", kLoad);
            // Straight into the row's own (new, empty) list: no list is copied.
            set->AddRow(row.data(), nullptr, nullptr);
            set->AppendLabel(r, 1.0, w);
        }
    }
    data = std::move(set);
    info = std::move(made);
}

void TNBDataFiler::SaveData(const std::string& fileName, const Data& data, const TNBDataFileInfo& info) {
    constexpr const char* kWhere = "TNBDataFiler::SaveData";
    const int32_t n = data.InputCount(), m = data.OutputCount();
    const auto* nerix = dynamic_cast<const TNBNerixDataFileInfo*>(&info);
    const auto* kohonen = dynamic_cast<const TNBKohDataFileInfo*>(&info);
    // formatCode is a public field and can differ from the class of the description, so both are
    // compared before the casts are relied on.
    if ((info.formatCode == NB_NERIX_DATA_FILE && !nerix) || (info.formatCode == NB_KOHONEN_DATA_FILE && !kohonen))
        Throw("Description does not match its format code", "Bad Parameter", kWhere);
    std::vector<double> inMin, inMax, outMin, outMax;
    if (nerix) {
        inMin = nerix->GetInputMin(), inMax = nerix->GetInputMax();
        outMin = nerix->GetOutputMin(), outMax = nerix->GetOutputMax();
        // Bounds on either side count as a table, and then both sides must fit the set; with no
        // outputs an empty output list fits.
        bool table = !inMin.empty() || !outMin.empty();
        if (table && (inMin.size() != static_cast<size_t>(n) || outMin.size() != static_cast<size_t>(m)))
            Throw("Min/Max table does not fit the data set", "Bad Parameter", kWhere);
    }

    TOutFile out(kWhere);
    if (!out.Open(fileName)) Throw("Unable to open file", "File Error", kWhere);
    // The reference stays valid across flushes, since these clear the buffer and do not replace
    // it.
    std::string& s = out.Buffer();
    s += "TITLE:    " + info.title + "\n";
    s += "DESCRIPTION:  " + info.description + "\n";
    s += "INPUTS:  " + FormatInteger(n) + "\n";
    // Left out for 0 outputs, which LoadData takes as the default.
    if (m > 0) s += "OUTPUTS: " + FormatInteger(m) + "\n";
    if (kohonen && info.formatCode == NB_KOHONEN_DATA_FILE) s += "NORMALISED: " + kohonen->normalised + "\n";
    if (nerix && info.formatCode == NB_NERIX_DATA_FILE) {
        s += "\nNORMALISATION: " + nerix->normalisation + "\n";
        if (!inMin.empty() || !outMin.empty()) {
            // These two words are the heading LoadData looks for before it reads a table.
            s += "\t\t     Min     Max\n";
            auto lines = [&s](const char* label, const std::vector<double>& mins, const std::vector<double>& maxs) {
                for (size_t i = 0; i < mins.size(); ++i) {
                    s += label;
                    // Indexes are written from 1, and label and index form the two words that the
                    // table reader skips.
                    AppendInteger(s, static_cast<long>(i + 1));
                    s += ":\t";
                    AppendField8(s, mins[i]);
                    AppendField8(s, maxs[i]);
                    s += '\n';
                }
            };
            lines("Input  ", inMin, inMax);
            lines("Output ", outMin, outMax);
        }
    }
    s += '\n';
    data.ForEachRowOldestFirst([&](int32_t slot) {
        AppendValues(s, data.InputsOf(slot), n);
        // The extra blank only sets inputs and outputs apart for the eye; the reader accepts any
        // run of white space.
        s += ' ';
        AppendValues(s, data.OutputsOf(slot), m);
        s += '\n';
        out.MaybeFlush();
    });
    out.Commit();
}

// Writes each row's inputs followed by the name of its first label; further labels of a row do not
// reach the file.
void TNBDataFiler::SaveLabelData(const std::string& fileName, const Data& data, const TNBLabelFileInfo& info) {
    constexpr const char* kWhere = "TNBDataFiler::SaveLabelData";
    // Has to come first, as the label lists are dereferenced without a test below.
    if (!data.IsLabelled()) Throw("Data set has no labels", "Bad Parameter", kWhere);
    // Each row needs a label word that reads back as one word.
    data.ForEachRowOldestFirst([&](int32_t slot) {
        const TLabelList* labels = data.LabelsOf(slot);
        // All rows are looked at in a pass of their own, so a set with an unlabelled row is
        // refused before the output is opened.
        if (labels->Empty()) Throw("Row without a label", "Bad Parameter", kWhere);
    });
    const int32_t n = data.InputCount();
    TOutFile out(kWhere);
    if (!out.Open(fileName)) Throw("Unable to open file", "File Error", kWhere);
    std::string& s = out.Buffer();
    s += "TITLE:    " + info.title + "\n";
    s += "DESCRIPTION:  " + info.description + "\n";
    s += "INPUTS:  " + FormatInteger(n) + "\n\n";
    data.ForEachRowOldestFirst([&](int32_t slot) {
        AppendValues(s, data.InputsOf(slot), n);
        s += ' ';
        s += data.LabelsOf(slot)->Label(0).name;
        s += '\n';
        out.MaybeFlush();
    });
    out.Commit();
}

} // namespace nimbrel
