// The editor's control pointers, set when the editor of a plug-in object is built and kept
// for the object's life (the graphics context owns the controls). The plug-in class holds
// this record; the creation, layout and notification code reads it. The children that
// container constructors create are reached through their containers only.
// UI thread only.
#pragma once

#include "editor/creation/editor_items.h"

class IControl;
class INimbBGPanel;
class INimbPanel;
class INimbBlockSelector;
class INimbLabel;
class INimbEdit;
class INimbDragBoxBt;
class INimbDragBoxLine;
class INimbDragBoxBar;
class INimbLEDBar;
class INimbMatrixEditor;

struct EditorControls
{
    // Every item by its number (1 .. 121), the containers included.
    IControl* mItems[kEditorItemCount + 1] = {};

    // The items other parts address, by their names.
    INimbBGPanel* mBackground = nullptr;
    INimbPanel* mTopPanel = nullptr;
    INimbPanel* mLeftPanel = nullptr;
    INimbPanel* mMainPanel = nullptr;
    INimbPanel* mChainsPanel = nullptr;
    INimbPanel* mInfoPanel = nullptr;
    INimbPanel* mAuthorPanel = nullptr;
    INimbBlockSelector* mBlockSelector = nullptr;
    INimbLabel* mProgramNumberLabel = nullptr;
    INimbEdit* mProgramNameEdit = nullptr;
    INimbEdit* mChainNameEdit = nullptr;
    INimbDragBoxBt* mCurrentChainBox = nullptr; // parameter 11
    INimbDragBoxLine* mSequenceRow = nullptr;   // parameters 31 .. 38
    INimbDragBoxBar* mLaneRows[6] = {};         // by lane
    INimbLEDBar* mStepLedBar = nullptr;
    INimbLEDBar* mEditPageLedBar = nullptr; // the page being edited
    INimbLEDBar* mPlayPageLedBar = nullptr; // the page being played
    INimbMatrixEditor* mMatrixEditor = nullptr;
    INimbLabel* mPageLabels[4] = {};
    // The monitor.
    INimbLabel* mExtPosValue = nullptr;
    INimbLabel* mIntPosValue = nullptr;
    INimbLabel* mStepValue = nullptr;
    INimbLabel* mKeysPreValue = nullptr;
    INimbLabel* mKeysPostValue = nullptr;
    INimbLabel* mNoteOutValue = nullptr;
    INimbLabel* mChordValue = nullptr;
    INimbLabel* mParamInfoLabel = nullptr;
    // The positions the monitor shows, as numbers: their texts are made only when one moves.
    struct MonitorShown
    {
        bool known = false; // nothing shown yet by these labels
        bool playing = false;
        int32_t extPos = 0, intPos = 0, step = 0;
    } mMonitorShown;
};
