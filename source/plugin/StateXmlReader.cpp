#include "plugin/StateXmlReader.h"

#include <cstring>
#include <vector>

namespace
{
constexpr juce::uint32 kWrappingMagic = 0x21324356; // "VC2!", the framework's binary XML wrapping
constexpr int kWrappingHeaderBytes = 8;             // the magic, then the text length

// The largest character number XML allows, and the UTF-16 surrogates no character may name.
constexpr juce::int64 kLastCharacter = 0x10ffff;
constexpr juce::int64 kFirstSurrogate = 0xd800;
constexpr juce::int64 kLastSurrogate = 0xdfff;
// The framework's reader takes at most 12 decimal and 8 hexadecimal digits of a character number.
constexpr int kMaxDecimalDigits = 12;
constexpr int kMaxHexDigits = 8;

bool isXmlWhitespace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are ASCII here (every name a state holds is): a subset of XML's names on which the framework's reader
// ends a name exactly where XML does.
bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameBody (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// One pass over the text with a stack of the open elements' names; every step consumes input, so the work is
// linear in the text's length. Each reading function returns false when the text is refused.
class Screen
{
public:
    Screen (const char* textToScreen, size_t length) : text (textToScreen), end (length) {}

    bool acceptsDocument() { return readDeclaration() && skipMisc() && readElements(); }

private:
    struct Name
    {
        size_t start = 0, length = 0;
    };

    bool atEnd() const { return position >= end; }
    char peek (size_t ahead = 0) const { return position + ahead < end ? text[position + ahead] : '\0'; }

    bool startsWith (const char* s) const
    {
        const size_t n = std::strlen (s);
        return end - position >= n && std::memcmp (text + position, s, n) == 0;
    }

    void skipWhitespace()
    {
        while (! atEnd() && isXmlWhitespace (text[position]))
            ++position;
    }

    // Moves past the next `terminator`; false when there is none.
    bool skipPast (const char* terminator)
    {
        for (; ! atEnd(); ++position)
            if (startsWith (terminator))
            {
                position += std::strlen (terminator);
                return true;
            }
        return false;
    }

    // "<?xml" and whitespace up to "?>", if the text starts with it.
    bool readDeclaration()
    {
        skipWhitespace();
        if (! startsWith ("<?xml") || ! isXmlWhitespace (peek (5)))
            return true;
        for (position += 5; ! atEnd() && ! startsWith ("?>"); ++position)
            if (text[position] == '<' || text[position] == '>')
                return false;
        return skipPast ("?>");
    }

    // Whitespace and comments before the root element.
    bool skipMisc()
    {
        for (;;)
        {
            skipWhitespace();
            if (! startsWith ("<!--"))
                return true;
            position += 4;
            if (! skipPast ("-->"))
                return false;
        }
    }

    bool readName (Name& name)
    {
        if (! isNameStart (peek()))
            return false;
        name.start = position;
        while (! atEnd() && isNameBody (text[position]))
            ++position;
        name.length = position - name.start;
        return true;
    }

    bool readCharacterNumber()
    {
        const bool hex = peek() == 'x';
        position += hex ? 1 : 0;
        juce::int64 code = 0;
        int digits = 0;
        for (; ! atEnd() && text[position] != ';'; ++position, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[position])
                                  : (text[position] >= '0' && text[position] <= '9' ? text[position] - '0' : -1);
            if (digit < 0 || digits >= (hex ? kMaxHexDigits : kMaxDecimalDigits))
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }
        if (atEnd() || digits == 0 || code == 0 || code > kLastCharacter
            || (code >= kFirstSurrogate && code <= kLastSurrogate))
            return false;
        ++position;
        return true;
    }

    // "&" has been seen.
    bool readReference()
    {
        ++position;
        if (peek() == '#')
        {
            ++position;
            return readCharacterNumber();
        }
        for (const char* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (entity))
            {
                position += std::strlen (entity);
                return true;
            }
        return false;
    }

    bool readQuotedValue()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        int references = 0;
        for (++position; ! atEnd();)
        {
            const char c = text[position];
            if (c == quote)
            {
                ++position;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&')
            {
                if (++references > StateXmlReader::kMaxReferencesPerValue || ! readReference())
                    return false;
                continue;
            }
            ++position;
        }
        return false;
    }

    // "<" has been seen and a name follows. Reads the tag to its end; `closed` tells whether it was "/>".
    bool readStartTag (Name& name, bool& closed)
    {
        ++position;
        if (! readName (name) || ++elements > StateXmlReader::kMaxElements)
            return false;
        for (int attributes = 0;; ++attributes)
        {
            const size_t beforeWhitespace = position;
            skipWhitespace();
            if (startsWith ("/>") || peek() == '>')
            {
                closed = peek() == '/';
                position += closed ? 2 : 1;
                return true;
            }
            Name attribute;
            if (position == beforeWhitespace || attributes >= StateXmlReader::kMaxAttributesPerElement
                || ! readName (attribute))
                return false;
            skipWhitespace();
            if (peek() != '=')
                return false;
            ++position;
            skipWhitespace();
            if (! readQuotedValue())
                return false;
        }
    }

    bool readEndTag (const Name& open)
    {
        position += 2;
        Name name;
        if (! readName (name) || name.length != open.length
            || std::memcmp (text + name.start, text + open.start, name.length) != 0)
            return false;
        skipWhitespace();
        if (peek() != '>')
            return false;
        ++position;
        return true;
    }

    // The root element and everything inside it; what follows the root is never read.
    bool readElements()
    {
        std::vector<Name> open;
        do
        {
            if (atEnd())
                return false;
            const char c = text[position];
            if (c == '&')
            {
                if (open.empty() || ! readReference())
                    return false;
            }
            else if (c != '<')
            {
                if (open.empty())
                    return false;
                ++position;
            }
            else if (! readMarkup (open))
            {
                return false;
            }
        } while (! open.empty());
        return true;
    }

    // A tag, a comment or a CDATA section at a "<".
    bool readMarkup (std::vector<Name>& open)
    {
        if (startsWith ("</"))
        {
            if (open.empty() || ! readEndTag (open.back()))
                return false;
            open.pop_back();
            return true;
        }
        if (! open.empty() && startsWith ("<!--"))
        {
            position += 4;
            return skipPast ("-->");
        }
        if (! open.empty() && startsWith ("<![CDATA["))
        {
            position += 9;
            return skipPast ("]]>");
        }
        Name name;
        bool closed = false;
        if (! readStartTag (name, closed))
            return false;
        if (! closed)
            open.push_back (name);
        return true;
    }

    const char* text;
    size_t end;
    size_t position = 0;
    int elements = 0;
};

// The text's length up to a NUL: the framework's strings end there.
size_t lengthToNul (const char* text, size_t numBytes)
{
    const auto* nul = static_cast<const char*> (std::memchr (text, 0, numBytes));
    return nul != nullptr ? (size_t) (nul - text) : numBytes;
}
} // namespace

std::unique_ptr<juce::XmlElement> StateXmlReader::readScreened (const char* text, size_t numBytes)
{
    if (! isSafeText (text, numBytes))
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (text, (int) lengthToNul (text, numBytes)));
}

bool StateXmlReader::isSafeText (const char* text, size_t numBytes)
{
    if (text == nullptr)
        return false;
    const size_t length = lengthToNul (text, numBytes);
    return length > 0 && length <= kMaxTextBytes && juce::CharPointer_UTF8::isValidString (text, (int) length)
           && Screen (text, length).acceptsDocument();
}

std::unique_ptr<juce::XmlElement> StateXmlReader::readText (const char* text, size_t numBytes)
{
    if (text != nullptr && numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }
    return readScreened (text, numBytes);
}

std::unique_ptr<juce::XmlElement> StateXmlReader::readWrapped (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kWrappingHeaderBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (juce::ByteOrder::littleEndianInt (bytes) != kWrappingMagic || declaredLength <= 0)
        return nullptr;

    const int length = juce::jmin (sizeInBytes - kWrappingHeaderBytes, declaredLength);
    return readScreened (bytes + kWrappingHeaderBytes, (size_t) length);
}
