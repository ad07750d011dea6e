/*
 * Checks which XML text `StateXmlReader` turns into an element and which it refuses with a null
 * result. Two tables of labelled texts, one to accept and one to refuse, go through `isRead`, most
 * of them set inside a root by `inRoot`. A third table pairs a text at each limit with one just
 * past it. The last test puts a binary header before the text and checks how the declared length
 * bounds what is read.
 */
#include "plugin/StateXmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string repeat (const std::string& piece, int times)
{
    std::string s;
    // `times` must not be negative, as the cast would turn it into a huge size.
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The size is passed along with the pointer, so a NUL inside the text reaches the reader instead
// of ending the string here.
bool isRead (const std::string& text)
{
    return StateXmlReader::readText (text.data(), text.size()) != nullptr;
}

// `count` attributes named a0, a1, ... with a value of "0".
std::string attributes (int count)
{
    std::string s;
    // The names differ because XML forbids the same attribute twice on one element. The leading
    // space lets the result follow an element name directly: a count of 2 gives ` a0="0" a1="0"`.
    for (int i = 0; i < count; ++i)
        s += " a" + std::to_string (i) + "=\"0\"";
    return s;
}

std::string inRoot (const std::string& inside)
{
    return "<PARAMETERS>" + inside + "</PARAMETERS>";
}
} // namespace

// What the framework's writer gives, on one line or laid out, and what a hand-edited file may add around it.
TEST (StateXmlReader, shapesTheFrameworksWriterGivesAreRead)
{
    const struct
    {
        const char* what;
        // A `std::string` rather than a C string, so that the row with a NUL keeps the bytes that
        // follow it.
        std::string text;
    } cases[] = {
        { "declaration and one line",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS uiExpanded=\"0\"><PARAM id=\"compRatio\" "
          "value=\"4.0\"/><AB active=\"0\"><SLOT index=\"0\" valid=\"1\"/></AB></PARAMETERS>\r\n" },
        { "no declaration, laid out", "  <PARAMETERS>\n  <PARAM id=\"a\" value='1'/>\n</PARAMETERS>" },
        { "a self-closed root", "<PARAMETERS uiExpanded=\"1\"/>" },
        { "XML's own references and character numbers",
          inRoot ("<PARAM id=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x1F600;\" value=\"1\"/>&amp;text") },
        { "comments, CDATA and text between elements",
          "<!-- saved -->" + inRoot ("<!--a--> text <![CDATA[<x>]]><PARAM id=\"a\" value=\"1\"/>tail") },
        { "whitespace inside tags", inRoot ("<PARAM  id = \"a\"\n\tvalue=\"1\" /></PARAMETERS >") },
        { "anything after the root, which the reader never reads", inRoot ("") + "<?junk \x01" },
        { "a NUL ends the text", inRoot ("") + std::string (1, '\0') + "<?x?>" },
        { "a byte-order mark before a preset file", "\xEF\xBB\xBF" + inRoot ("") },
        { "non-ASCII text", inRoot ("\xE3\x83\x9E\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC") },
    };
    // All rows share one expectation, so `what` is what tells a failing row from the others, and
    // the loop still runs the rest.
    for (const auto& c : cases)
        EXPECT_TRUE (isRead (c.text)) << c.what;
}

TEST (StateXmlReader, textTheReaderCannotBeTrustedWithIsRefused)
{
    const struct
    {
        const char* what;
        // Several rows sit just outside a bound: `&#x110000;` is one past the last code point,
        // 10FFFF, and `&#xD800;` is the first surrogate. `&#0000000000065;` names the valid
        // character 65 and is refused only for its digits.
        std::string text;
    } cases[] = {
        // The framework's reader loops forever on a processing instruction followed by text inside an element.
        { "a processing instruction and text inside an element", inRoot ("<?x?>a") },
        { "a processing instruction inside an element", inRoot ("<?x?>") },
        { "a processing instruction before the root", "<?xml version=\"1.0\"?><?x?><PARAMETERS/>" },
        { "an unterminated declaration", "<?xml version=\"1.0\" <PARAMETERS/>" },
        { "a DOCTYPE, which can declare entities", "<!DOCTYPE p [<!ENTITY e \"x\">]><PARAMETERS>&e;</PARAMETERS>" },
        { "a DOCTYPE inside an element", inRoot ("<!DOCTYPE x>") },
        { "an entity of no one's", inRoot ("&e;") },
        { "an entity in letters of another case", inRoot ("&AMP;") },
        { "a bare ampersand", inRoot ("a & b") },
        { "an ampersand at the end", "<PARAMETERS>&" },
        { "character number zero", inRoot ("&#0;") },
        { "a surrogate", inRoot ("&#xD800;") },
        { "past the last character", inRoot ("&#x110000;") },
        { "a character number without digits", inRoot ("&#;") },
        { "a character number with a letter", inRoot ("&#1a;") },
        { "more digits than the reader takes", inRoot ("&#0000000000065;") },
        { "an element name that is not an XML name", inRoot ("<1PARAM/>") },
        { "an attribute name that is not an XML name", inRoot ("<PARAM -id=\"a\"/>") },
        { "a gap before the name", "< PARAMETERS/>" },
        { "attributes without a space between", inRoot ("<PARAM id=\"a\"value=\"1\"/>") },
        { "an attribute without a value", inRoot ("<PARAM id/>") },
        { "an unquoted value", inRoot ("<PARAM id=a/>") },
        { "a '<' in a value", inRoot ("<PARAM id=\"<\"/>") },
        { "an unterminated value", inRoot ("<PARAM id=\"a/>") },
        { "tags that do not match", "<PARAMETERS><PARAM></AB></PARAMETERS>" },
        { "a closing tag too many", "<PARAMETERS></PARAM></PARAMETERS>" },
        { "an unclosed root", "<PARAMETERS><PARAM/>" },
        { "an unterminated comment", inRoot ("<!-- a") },
        { "an unterminated CDATA section", inRoot ("<![CDATA[ a") },
        { "text before the root", "a<PARAMETERS/>" },
        { "only whitespace", " \n" },
        { "invalid UTF-8", inRoot ("\xC2\xC2") },
        { "a lead byte at the very end", "<PARAMETERS>\xE3" },
    };
    // The two rows of broken UTF-8 fail differently: C2 needs a continuation byte and gets another
    // lead byte, while E3 needs two more bytes and the text ends.
    for (const auto& c : cases)
        EXPECT_FALSE (isRead (c.text)) << c.what;
    // A null pointer is refused even when the size claims there are bytes to read.
    EXPECT_EQ (StateXmlReader::readText (nullptr, 10), nullptr);
}

// Each limit holds what a state may hold and refuses one more.
TEST (StateXmlReader, limitsAreReachedNotPassed)
{
    const int elements = StateXmlReader::kMaxElements;
    const int perElement = StateXmlReader::kMaxAttributesPerElement;
    const int references = StateXmlReader::kMaxReferencesPerValue;
    // Depth equals the number of elements: 2 gives `<a><a></a></a>`.
    const auto nested = [] (int depth) { return repeat ("<a>", depth) + repeat ("</a>", depth); };
    // The empty root takes 25 bytes, so `padded (100)` holds 75 spaces. `bytes` must be at least
    // 25, or the unsigned subtraction wraps.
    const auto padded = [] (size_t bytes) { return inRoot (std::string (bytes - inRoot ("").size(), ' ')); };

    const struct
    {
        const char* what;
        // The root counts as an element too, so `elements - 1` inside it reach the limit and
        // `elements` pass it. Both texts are otherwise well formed, which leaves the limit as the
        // only ground for refusal.
        std::string atTheLimit, pastIt;
    } cases[] = {
        { "elements in a row", inRoot (repeat ("<a/>", elements - 1)), inRoot (repeat ("<a/>", elements)) },
        { "nesting", inRoot (nested (elements - 1)), inRoot (nested (elements)) },
        { "attributes on one element", "<PARAMETERS" + attributes (perElement) + "/>",
          "<PARAMETERS" + attributes (perElement + 1) + "/>" },
        { "references in one value", inRoot ("<a v=\"" + repeat ("&amp;", references) + "\"/>"),
          inRoot ("<a v=\"" + repeat ("&amp;", references + 1) + "\"/>") },
        { "bytes", padded (StateXmlReader::kMaxTextBytes), padded (StateXmlReader::kMaxTextBytes + 1) },
    };
    for (const auto& c : cases)
    {
        // Both halves are needed: a limit set too low fails this one, and a limit too high or not
        // applied fails the next.
        EXPECT_TRUE (isRead (c.atTheLimit)) << c.what;
        EXPECT_FALSE (isRead (c.pastIt)) << c.what;
    }
}

TEST (StateXmlReader, wrappedStateIsReadWithinItsDeclaredLength)
{
    const std::string text = inRoot ("<PARAM id=\"a\" value=\"1\"/>");
    // The declared length is given apart from the text so that it can disagree with it. One less
    // than the real size cuts the final `>` off the closing tag.
    const auto wrapped = [&text] (int declaredLength, const std::string& tail = {})
    {
        juce::MemoryOutputStream out;
        // Eight bytes precede the text: the four-character mark, then the length as a
        // little-endian 32-bit integer. The tail lies outside that length.
        out.write ("VC2!", 4);
        out.writeInt (declaredLength);
        out.write (text.data(), text.size());
        out.write (tail.data(), tail.size());
        return out.getMemoryBlock();
    };
    const auto read = [] (const juce::MemoryBlock& b)
    { return StateXmlReader::readWrapped (b.getData(), (int) b.getSize()); };

    // The framework's own writer also ends the text with a NUL that its length leaves out.
    auto xml = read (wrapped ((int) text.size(), std::string (1, '\0')));
    // Stops the test on null, since the next line dereferences `xml`.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "a");
    // The text after the declared length is not read, so what is cut off is refused and what trails is ignored.
    EXPECT_EQ (read (wrapped ((int) text.size() - 1)), nullptr);
    EXPECT_NE (read (wrapped ((int) text.size(), "<?x?>a")), nullptr);
    EXPECT_EQ (read (wrapped (0)), nullptr);
    // A negative length must be caught while still signed; as an unsigned size it would be huge.
    EXPECT_EQ (read (wrapped (-1)), nullptr);
    // Four bytes hold the mark but no length field, so the block's size has to be checked before
    // the length is read.
    EXPECT_EQ (StateXmlReader::readWrapped ("VC2!", 4), nullptr);
    EXPECT_EQ (StateXmlReader::readWrapped (nullptr, 100), nullptr);
}
