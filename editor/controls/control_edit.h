// How the controls change engine state and tell the host. UI thread only.
//
// The change itself (store and reaction) runs under the plug-in's lock; the host hears of it
// after the lock is released. Controls with a parameter of their own sit inside the host
// edit that the graphics context begins at their press; controls without one (the matrix
// editor, the lane titles) begin and end their own host edits with a HostEditGesture.
#pragma once

#include <cstdint>

class EditorPlug;
class IGraphicsHost;

// The edit sequence for index on the current program: store (indexToBit as the store
// takes it) and react under the lock, then tell the host and save the settings for 951 up.
void Control_ApplyEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit);

// The host edits of one gesture: each index begins once, at its first change, and all end
// together at the release.
class HostEditGesture
{
  public:
    // Begins the host edit of index unless the gesture already has; false when it cannot
    // hold another (the host's edit is then a single change of its own).
    bool Touch(IGraphicsHost* host, int32_t index);
    bool IsOpen(int32_t index) const;
    // Ends every edit begun, in the order begun.
    void End(IGraphicsHost* host);
    int32_t Count() const { return mCount; }

  private:
    static constexpr int32_t kCapacity = 384; // every lane step
    int16_t mOpen[kCapacity] = {};
    int32_t mCount = 0;
};
