#pragma once

#include "UiTestSupport.h"

#include "plugin/VelmoraCorvaneProcessor.h"
#include "ui/editor/EditorSettingsFile.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

namespace editortest
{

// A fresh processor prepared at `sampleRate` and its editor; the editor goes first. No test finds or leaves the
// user's settings file (the size new windows open at).
struct EditorFixture : public ::testing::Test
{
    VelmoraCorvaneProcessor processor;
    std::unique_ptr<VelmoraCorvaneEditor> editor;

    void SetUp() override
    {
        EditorSettingsFile::forThisUser().getFile().deleteFile();
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        open();
    }

    void TearDown() override
    {
        editor.reset();
        EditorSettingsFile::forThisUser().getFile().deleteFile();
    }

    void open() { editor = std::make_unique<VelmoraCorvaneEditor> (processor); }

    void setParameter (const juce::String& id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float parameter (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Publishes telemetry as the audio thread would: the current record with `change` applied.
    template <typename Change>
    void publish (Change&& change)
    {
        auto record = processor.telemetry.load();
        change (record);
        processor.telemetry.store (record);
    }

    juce::Image snapshot() { return velui::renderSnapshot (*editor, editor->getWidth(), editor->getHeight()); }
};

} // namespace editortest
