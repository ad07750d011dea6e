/*
 * Keeps the default editor scale in a small per-user XML file. Reading narrows step by step, from
 * file size to root tag to digits to range, and a failure at any step gives the default scale.
 * Writing accepts only a scale that the reader's range check would pass, and reports failure
 * through its result.
 */
#include "ui/editor/EditorSettingsFile.h"

#include "plugin/StateXmlReader.h"
#include "ui/editor/EditorScale.h"

namespace
{
const char* const kRootTag = "CorvaneSettings";
const char* const kVersion = "version";
const char* const kEditorScale = "editorScale";
// The file's layout; a reader takes the fields it knows from any version.
constexpr int kFormatVersion = 1;
} // namespace

EditorSettingsFile EditorSettingsFile::forThisUser()
{
#if JUCE_WINDOWS
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Velmora")
                            .getChildFile ("Corvane");
#else
    // The XDG config folder: $XDG_CONFIG_HOME when it names an absolute path, else ~/.config.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");
    const auto folder = base.getChildFile ("velmora").getChildFile ("corvane");
#endif
    return EditorSettingsFile (folder.getChildFile ("settings.xml"));
}

float EditorSettingsFile::readDefaultScale() const
{
    if (! file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return editorscale::kDefaultScale;
    juce::MemoryBlock bytes;
    // The size is checked again on the loaded bytes, as the file can grow after the first check.
    if (! file.loadFileAsData (bytes) || bytes.getSize() > (size_t) kMaxFileBytes)
        return editorscale::kDefaultScale;
    const auto xml = StateXmlReader::readText (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (xml == nullptr || ! xml->hasTagName (kRootTag))
        return editorscale::kDefaultScale;
    const auto text = xml->getStringAttribute (kEditorScale).trim();
    // Signs, exponents and decimal commas are turned away here, before the number is parsed.
    if (! text.containsOnly ("0123456789.") || text.isEmpty())
        return editorscale::kDefaultScale;
    const float scale = text.getFloatValue();
    // A scale out of range is dropped, not clamped: "3.0" opens at 100 %, not at 200 %.
    return editorscale::isValidScale (scale) ? scale : editorscale::kDefaultScale;
}

bool EditorSettingsFile::writeDefaultScale (float scale) const
{
    if (! editorscale::isValidScale (scale) || ! file.getParentDirectory().createDirectory())
        return false;
    juce::XmlElement xml (kRootTag);
    xml.setAttribute (kVersion, kFormatVersion);
    xml.setAttribute (kEditorScale, juce::String (scale, 3));
    // Written beside the file under another name, then renamed over it.
    juce::TemporaryFile temporary (file);
    // The order matters: the old file is replaced only once the new one has been written
    // successfully.
    return xml.writeTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}
