#include "StateTestSupport.h"

#include "plugin/StateXmlReader.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace statetest;

namespace
{
constexpr int kSlotEntries = 48; // every parameter but "bypass"

// The framework's wrapping written by hand: magic, a declared text length, then the text.
juce::MemoryBlock wrapRaw (int declaredLength, const char* text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (declaredLength);
    out.write (text, strlen (text));
    return out.getMemoryBlock();
}

const juce::XmlElement* abOf (const juce::XmlElement& root)
{
    return root.getChildByName ("AB");
}

// A processor moved away from its defaults on both slots, with the detail view open and the preset "Custom",
// which the preset watcher has seen.
void makeNonDefault (VelmoraCorvaneProcessor& p)
{
    p.setParameterPlainValue ("compThreshold", -6.0f);
    p.abSlots.selectSlot (p.parameters, 1);
    p.setParameterPlainValue ("limCeiling", -0.5f);
    p.setParameterPlainValue ("bypass", 1.0f);
    p.setParameterPlainValue ("preset", 12.0f);
    p.uiExpanded = true;
    p.lastPresetIndex = 12;
}
} // namespace

TEST (StatePersistence, freshInstanceSavedAtOnce)
{
    VelmoraCorvaneProcessor p;
    auto xml = xmlOf (save (p));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getStringAttribute ("uiExpanded"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 50);
    EXPECT_EQ (xml->getChildElement (49)->getTagName(), "AB");

    const auto* ab = abOf (*xml);
    ASSERT_NE (ab, nullptr);
    EXPECT_EQ (ab->getIntAttribute ("active", -1), 0);
    ASSERT_EQ (ab->getNumChildElements(), 2);

    const auto* a = ab->getChildElement (0);
    EXPECT_EQ (a->getAttributeName (0), "index");
    EXPECT_EQ (a->getAttributeName (1), "valid");
    EXPECT_EQ (a->getIntAttribute ("index"), 0);
    EXPECT_TRUE (a->getBoolAttribute ("valid"));
    EXPECT_EQ (a->getNumAttributes(), 2 + kSlotEntries);
    EXPECT_EQ (a->getAttributeName (2), "preset");
    EXPECT_FALSE (a->hasAttribute ("bypass"));

    const auto* b = ab->getChildElement (1);
    EXPECT_EQ (b->getIntAttribute ("index"), 1);
    EXPECT_FALSE (b->getBoolAttribute ("valid", true));
    EXPECT_EQ (b->getNumAttributes(), 2);
}

TEST (StatePersistence, pressingBOnAFreshInstanceCopiesA)
{
    VelmoraCorvaneProcessor p;
    const auto before = normalisedValues (p);
    ChangeCounter counter (p);

    p.abSlots.selectSlot (p.parameters, 1);

    EXPECT_EQ (p.abSlots.getActiveSlot(), 1);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (normalisedValues (p), before);
    ASSERT_TRUE (p.abSlots.isSlotValid (1));
    EXPECT_EQ (p.abSlots.getSlot (1).size(), kSlotEntries);
}

TEST (StatePersistence, switchingSlotsRestoresEverythingButBypass)
{
    VelmoraCorvaneProcessor p;
    p.abSlots.selectSlot (p.parameters, 1);
    p.setParameterPlainValue ("compThreshold", 3.0f);
    p.setParameterPlainValue ("limTruePeak", 2.0f);
    p.setParameterPlainValue ("bypass", 1.0f);

    p.abSlots.selectSlot (p.parameters, 0);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), -18.0f);
    EXPECT_FLOAT_EQ (plain (p, "limTruePeak"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "bypass"), 1.0f);

    p.abSlots.selectSlot (p.parameters, 1);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), 3.0f);
    EXPECT_FLOAT_EQ (plain (p, "limTruePeak"), 2.0f);

    for (int i = 0; i < 5; ++i)
        p.abSlots.selectSlot (p.parameters, i % 2);
    EXPECT_FLOAT_EQ (plain (p, "bypass"), 1.0f);

    // Out-of-range indices clamp; selecting the active slot again does nothing.
    p.abSlots.selectSlot (p.parameters, 7);
    EXPECT_EQ (p.abSlots.getActiveSlot(), 1);
    p.abSlots.selectSlot (p.parameters, -3);
    EXPECT_EQ (p.abSlots.getActiveSlot(), 0);
}

TEST (StatePersistence, copyMakesTheOtherSlotTheLiveSetting)
{
    VelmoraCorvaneProcessor p;
    p.setParameterPlainValue ("deqGain", 4.5f);
    const auto live = normalisedValues (p);

    p.abSlots.copyActiveToOther (p.parameters);

    EXPECT_EQ (p.abSlots.getActiveSlot(), 0);
    EXPECT_EQ (normalisedValues (p), live);
    ASSERT_TRUE (p.abSlots.isSlotValid (1));
    const auto& a = p.abSlots.getSlot (0);
    const auto& b = p.abSlots.getSlot (1);
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].paramId, b[i].paramId);
        EXPECT_EQ (a[i].value, b[i].value);
    }

    p.abSlots.selectSlot (p.parameters, 1);
    EXPECT_FLOAT_EQ (plain (p, "deqGain"), 4.5f);
}

TEST (StatePersistence, saveThenRestoreInANewInstanceGivesTheSameState)
{
    VelmoraCorvaneProcessor original;
    makeNonDefault (original);
    const auto bytes = save (original);

    VelmoraCorvaneProcessor restored;
    ASSERT_EQ (restored.lastPresetIndex, 0);
    restore (restored, bytes);

    // The watcher's memory is not saved: it follows the restored "preset", 12 like the original's.
    EXPECT_TRUE (Snapshot (restored) == Snapshot (original))
        << Snapshot (original).differenceFrom (Snapshot (restored));
    EXPECT_EQ (restored.abSlots.getActiveSlot(), 1);
    EXPECT_TRUE (restored.uiExpanded);
    EXPECT_EQ (save (restored), bytes);
}

TEST (StatePersistence, stateWithoutAbFillsOnlySlotA)
{
    VelmoraCorvaneProcessor source;
    source.setParameterPlainValue ("compRatio", 4.0f);
    auto xml = xmlOf (save (source));
    xml->removeChildElement (xml->getChildByName ("AB"), true);
    xml->removeAttribute ("uiExpanded");

    VelmoraCorvaneProcessor p;
    makeNonDefault (p);
    restore (p, wrap (xml->toString()));

    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 4.0f);
    EXPECT_EQ (p.abSlots.getActiveSlot(), 0);
    EXPECT_TRUE (p.abSlots.isSlotValid (0));
    EXPECT_FALSE (p.abSlots.isSlotValid (1));
    EXPECT_FALSE (p.uiExpanded);

    // Slot A mirrors the restored parameters; B, used for the first time, starts as a copy of A.
    p.abSlots.selectSlot (p.parameters, 1);
    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 4.0f);
}

TEST (StatePersistence, dataThatIsNotOurStateChangesNothing)
{
    juce::Random random (1234);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty block", {} },
        { "random bytes", noise },
        { "zero length", wrapRaw (0, "<PARAMETERS/>") },
        { "negative length", wrapRaw (-1, "<PARAMETERS/>") },
        { "truncated text", wrapRaw (64, "<PARAMETERS><PARAM id=\"compRatio\" va") },
        { "foreign root", wrap ("<OTHERPLUGIN><PARAM id=\"compRatio\" value=\"4\"/></OTHERPLUGIN>") },
        { "plain XML without the wrapping", juce::MemoryBlock ("<PARAMETERS/>", 13) },
    };

    juce::String deep ("<PARAMETERS>");
    for (int i = 0; i < 2000; ++i)
        deep << "<a>";

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } unsafe[] = {
        // The framework's XML reader would run past the end of the text or recurse until the stack ran out.
        { "invalid UTF-8", wrapRaw (40, "<PARAMETERS><PARAM\xc2\xc2\xc2\xc2 id=\"a\"/></PARAMETERS>") },
        { "a lead byte at the very end", wrapRaw (13, "<PARAMETERS>\xe3") },
        { "nesting deeper than any saved state", wrapRaw (deep.getNumBytesAsUTF8(), deep.toRawUTF8()) },
        // The framework's XML reader would assert on these names, then take them.
        { "an element name that is not an XML name", wrapRaw (34, "<PARAMETERS><1PARAM/></PARAMETERS>") },
        { "an attribute name that is not an XML name", wrapRaw (41, "<PARAMETERS><PARAM -id=\"a\"/></PARAMETERS>") },
    };

    for (const auto& c : unsafe)
        EXPECT_EQ (StateXmlReader::readWrapped (c.bytes.getData(), (int) c.bytes.getSize()), nullptr) << c.what;

    for (const auto& c : cases)
    {
        VelmoraCorvaneProcessor p;
        makeNonDefault (p);
        const Snapshot before (p);
        ChangeCounter counter (p);

        restore (p, c.bytes);
        p.setStateInformation (nullptr, 100);

        EXPECT_TRUE (Snapshot (p) == before) << c.what;
        EXPECT_EQ (counter.changes, 0) << c.what;
    }
}

TEST (StatePersistence, rootNameIsComparedWithoutLetterCase)
{
    VelmoraCorvaneProcessor p;
    restore (p, wrap ("<parameters uiExpanded=\"1\"><PARAM id=\"compRatio\" value=\"3\"/></parameters>"));
    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 3.0f);
    EXPECT_TRUE (p.uiExpanded);
}

// The editor's scale is outside input too: only a number within the editor's limits is taken; anything else
// reads as none saved (the editor then opens at the user's default size), and the rest of the state restores.
TEST (StatePersistence, theEditorsScaleIsTakenOnlyWithinItsLimits)
{
    const struct
    {
        const char* saved;
        float restored;
    } cases[] = {
        { "1.25", 1.25f }, { "0.6", 0.6f }, { "2", 2.0f },   { "0.59", 0.0f }, { "2.5", 0.0f },
        { "-1", 0.0f },    { "nan", 0.0f }, { "inf", 0.0f }, { "big", 0.0f },  { "", 0.0f },
    };
    for (const auto& c : cases)
    {
        VelmoraCorvaneProcessor p;
        p.uiScale = 1.5f;
        restore (p, wrap (juce::String ("<PARAMETERS uiScale=\"") + c.saved
                          + "\"><PARAM id=\"compRatio\" value=\"3\"/></PARAMETERS>"));
        EXPECT_FLOAT_EQ (p.uiScale, c.restored) << c.saved;
        EXPECT_FLOAT_EQ (plain (p, "compRatio"), 3.0f) << c.saved;

        // Saved back only when there is one, and never into the parameters' own tree.
        juce::MemoryBlock state;
        p.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->hasAttribute ("uiScale"), c.restored > 0.0f) << c.saved;
        EXPECT_FALSE (p.parameters.state.hasProperty ("uiScale")) << c.saved;
    }
}

// Saved slot values are outside input: not-a-number is dropped, everything else is clamped to 0..1.
TEST (StatePersistence, restoredSlotValuesAreClampedAndNonNumbersDropped)
{
    VelmoraCorvaneProcessor p;
    restore (p, wrap ("<PARAMETERS><AB active=\"0\">"
                      "<SLOT index=\"1\" valid=\"1\" compThreshold=\"7.5\" compRatio=\"-3\" deqGain=\"nan\""
                      " limCeiling=\"inf\" limOutput=\"1e300\" alTarget=\"0.25\" noSuchParameter=\"0.5\"/>"
                      "</AB></PARAMETERS>"));

    const auto& slot = p.abSlots.getSlot (1);
    for (const auto& entry : slot)
    {
        EXPECT_TRUE (std::isfinite (entry.value)) << entry.paramId;
        EXPECT_GE (entry.value, 0.0f) << entry.paramId;
        EXPECT_LE (entry.value, 1.0f) << entry.paramId;
        EXPECT_NE (entry.paramId, "deqGain");
    }

    const auto deqGainBefore = plain (p, "deqGain");
    p.abSlots.selectSlot (p.parameters, 1);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), 18.0f);
    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "limOutput"), 10.0f);
    EXPECT_FLOAT_EQ (plain (p, "alTarget"), -17.0f);
    EXPECT_FLOAT_EQ (plain (p, "deqGain"), deqGainBefore);
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

// A saved "PARAM" that is not a finite number counts as missing (its parameter takes the default, as for any
// parameter a state leaves out); one out of range is clamped.
TEST (StatePersistence, restoredParameterValuesAreSanitised)
{
    VelmoraCorvaneProcessor p;
    p.setParameterPlainValue ("compRatio", 4.0f);
    p.setParameterPlainValue ("deqFreq", 900.0f);
    restore (p, wrap ("<PARAMETERS><PARAM id=\"compRatio\" value=\"nan\"/><PARAM id=\"limOutput\" value=\"1e300\"/>"
                      "<PARAM id=\"deqFreq\" value=\"-inf\"/><PARAM id=\"preset\" value=\"99\"/>"
                      "<OTHER id=\"limCeiling\" value=\"nan\"/></PARAMETERS>"));
    EXPECT_FLOAT_EQ (plain (p, "limCeiling"), -1.0f);
    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 1.5f);
    EXPECT_FLOAT_EQ (plain (p, "limOutput"), 10.0f);
    EXPECT_FLOAT_EQ (plain (p, "deqFreq"), 250.0f);
    EXPECT_FLOAT_EQ (plain (p, "preset"), 12.0f);
    EXPECT_EQ (p.lastPresetIndex, 12);
}

TEST (StatePersistence, olderAndForeignAbShapes)
{
    // Slot A differs from B so the test can tell which slot a restore touched.
    const auto prepared = []
    {
        auto p = std::make_unique<VelmoraCorvaneProcessor>();
        p->abSlots.selectSlot (p->parameters, 1);
        p->setParameterPlainValue ("compKnee", 1.0f);
        p->abSlots.selectSlot (p->parameters, 0);
        return p;
    };
    const auto kneeOf = [] (const ABSlotStore& store, int slot)
    {
        for (const auto& e : store.getSlot (slot))
            if (e.paramId == "compKnee")
                return e.value;
        return -1.0f;
    };

    {
        SCOPED_TRACE ("one SLOT only: the other slot keeps what it held");
        auto p = prepared();
        const float kneeB = kneeOf (p->abSlots, 1);
        restore (
            *p,
            wrap ("<PARAMETERS><AB active=\"1\"><SLOT index=\"0\" valid=\"1\" compKnee=\"0.75\"/></AB></PARAMETERS>"));
        EXPECT_EQ (p->abSlots.getActiveSlot(), 1);
        EXPECT_FLOAT_EQ (kneeOf (p->abSlots, 0), 0.75f);
        EXPECT_TRUE (p->abSlots.isSlotValid (1));
        EXPECT_FLOAT_EQ (kneeOf (p->abSlots, 1), p->parameters.getParameter ("compKnee")->getValue());
        EXPECT_NE (kneeOf (p->abSlots, 1), kneeB);
    }
    {
        SCOPED_TRACE ("two SLOTs of one index: the later wins; out-of-range indices clamp");
        auto p = prepared();
        restore (
            *p,
            wrap (
                "<PARAMETERS><AB active=\"-4\"><SLOT index=\"9\" valid=\"1\" compKnee=\"0.1\"/>"
                "<SLOT index=\"1\" valid=\"1\" compKnee=\"0.2\"/><OTHER index=\"-2\" valid=\"0\"/></AB></PARAMETERS>"));
        EXPECT_EQ (p->abSlots.getActiveSlot(), 0);
        EXPECT_FLOAT_EQ (kneeOf (p->abSlots, 1), 0.2f);
        EXPECT_TRUE (p->abSlots.isSlotValid (0)); // the capture after the restore
    }
    {
        SCOPED_TRACE ("an invalid slot counts as empty");
        auto p = prepared();
        restore (*p, wrap ("<PARAMETERS><AB><SLOT index=\"1\" valid=\"0\" compKnee=\"0.9\"/></AB></PARAMETERS>"));
        EXPECT_FALSE (p->abSlots.isSlotValid (1));
        const float live = plain (*p, "compKnee");
        p->abSlots.selectSlot (p->parameters, 1);
        EXPECT_FLOAT_EQ (plain (*p, "compKnee"), live);
    }
}

// An attribute named twice: the framework reads the first and would write the last; the first must stay.
TEST (StatePersistence, attributesNamedTwiceReopenAsRestored)
{
    VelmoraCorvaneProcessor p;
    restore (
        p,
        wrap ("<PARAMETERS><PARAM id=\"limAttack\" value=\"2\" value=\"5\"/>"
              "<AB active=\"0\"><SLOT index=\"1\" valid=\"1\" compKnee=\"0.5\" compKnee=\"0.25\"/></AB></PARAMETERS>"));
    EXPECT_FLOAT_EQ (plain (p, "limAttack"), 2.0f);

    VelmoraCorvaneProcessor reopened;
    restore (reopened, save (p));
    EXPECT_FLOAT_EQ (plain (reopened, "limAttack"), 2.0f);
    ASSERT_EQ (reopened.abSlots.getSlot (1).size(), 1);
    EXPECT_FLOAT_EQ (reopened.abSlots.getSlot (1)[0].value, 0.5f);
}

// What a state holds beyond the plug-in's own parameters is not saved back: the framework reads the first "PARAM"
// of an id with a usable value, and one naming no parameter does nothing. A state must not grow with strangers at
// every save until the reader refuses it.
TEST (StatePersistence, strangersInAStateAreNotSavedBack)
{
    VelmoraCorvaneProcessor p;
    restore (p, wrap ("<PARAMETERS><PARAM id=\"noSuchParameter\" value=\"1\"/>"
                      "<PARAM id=\"compRatio\" value=\"3\"/><PARAM id=\"compRatio\" value=\"5\"/>"
                      "<PARAM id=\"limAttack\" value=\"nan\"/><PARAM id=\"limAttack\" value=\"4\"/>"
                      "<AB active=\"0\"><SLOT index=\"1\" valid=\"1\" compKnee=\"0.5\" noSuchParameter=\"0.5\"/>"
                      "</AB></PARAMETERS>"));
    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 3.0f);
    EXPECT_FLOAT_EQ (plain (p, "limAttack"), 4.0f);

    const auto xml = xmlOf (save (p));
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        ids.addIfNotAlreadyThere (child->getStringAttribute ("id"));
    EXPECT_EQ (ids.size(), (int) p.getParameters().size());
    EXPECT_EQ (xml->getNumChildElements(), ids.size() + 1) << "one PARAM per parameter, then AB";
    EXPECT_FALSE (ids.contains ("noSuchParameter"));
    const auto* slotB = xml->getChildByName ("AB")->getChildElement (1);
    EXPECT_TRUE (slotB->hasAttribute ("compKnee"));
    EXPECT_FALSE (slotB->hasAttribute ("noSuchParameter"));
}

namespace
{
std::string repeat (const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

std::string inRoot (const std::string& inside)
{
    return "<PARAMETERS>" + inside + "</PARAMETERS>";
}

// As many copies of `piece` as fit in a state within the size limit, with room for the root and an "AB" around.
std::string toTheSizeLimit (const std::string& piece)
{
    constexpr size_t kRoomAround = 64;
    return repeat (piece, (int) ((StateXmlReader::kMaxTextBytes - kRoomAround) / piece.size()));
}

juce::MemoryBlock wrapText (const std::string& text)
{
    return wrapRaw ((int) text.size(), text.c_str());
}

// A SLOT with `count` attributes, all of one name or each its own.
std::string slotWithAttributes (int count, bool sameName)
{
    std::string s = "<SLOT index=\"1\" valid=\"1\"";
    for (int i = 0; i < count - 2; ++i)
        s += " a" + (sameName ? std::string() : std::to_string (i)) + "=\"0.5\"";
    return s + "/>";
}
} // namespace

// Inputs built to make the framework's XML reader, or the state code after it, slow: runs of what it handles by
// searching or by growing a string, and everything at the limits the reader keeps. Each restore must be quick (a
// watchdog fails the program when one takes seconds; each takes milliseconds) and then behave like any other:
// refused without a trace, or accepted into a consistent state.
TEST (StatePersistence, inputsBuiltToBeSlowRestoreQuickly)
{
    constexpr auto kBudget = std::chrono::seconds (10);
    const int maxAttributes = StateXmlReader::kMaxAttributesPerElement;
    const std::string manyReferences = "<a v=\"" + repeat ("&amp;", StateXmlReader::kMaxReferencesPerValue) + "\"/>";

    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "a processing instruction and text inside an element", inRoot ("<?x?>a") },
        { "processing instructions and text to the size limit", inRoot (toTheSizeLimit ("<?x?>a")) },
        { "unterminated processing instructions", inRoot (toTheSizeLimit ("<?")) },
        { "unterminated comments", "<PARAMETERS>" + toTheSizeLimit ("<!--") },
        { "comments and text to the size limit", inRoot (toTheSizeLimit ("<!---->a")) },
        { "unterminated CDATA sections", "<PARAMETERS>" + toTheSizeLimit ("<![CDATA[") },
        { "ampersands", inRoot (toTheSizeLimit ("&")) },
        { "references in text to the size limit", inRoot (toTheSizeLimit ("&amp;")) },
        { "references in values, at the limit on every element", inRoot (toTheSizeLimit (manyReferences)) },
        { "an unterminated value", "<PARAMETERS uiExpanded=\"" + toTheSizeLimit ("1") },
        { "nesting to the limit", inRoot (repeat ("<a>", StateXmlReader::kMaxElements - 1)
                                          + repeat ("</a>", StateXmlReader::kMaxElements - 1)) },
        { "slots with every attribute of one name",
          inRoot ("<AB active=\"1\">" + toTheSizeLimit (slotWithAttributes (maxAttributes, true)) + "</AB>") },
        { "slots with as many attributes as may be",
          inRoot ("<AB active=\"1\">" + toTheSizeLimit (slotWithAttributes (maxAttributes, false)) + "</AB>") },
        { "parameters to the element limit",
          inRoot (repeat ("<PARAM id=\"compRatio\" value=\"2\"/>", StateXmlReader::kMaxElements - 1)) },
        { "a state past the size limit", inRoot (std::string (StateXmlReader::kMaxTextBytes, ' ')) },
    };

    VelmoraCorvaneProcessor host, other;
    const auto baseline = statecheck::makeBaseline (host);
    for (const auto& c : cases)
    {
        const auto bytes = wrapText (c.text);
        const testsupport::Watchdog watchdog (c.what, kBudget);
        EXPECT_EQ (statecheck::checkRestore (host, other, baseline, bytes.getData(), (int) bytes.getSize(),
                                             statecheck::Expect::either),
                   "")
            << c.what;
    }
}
