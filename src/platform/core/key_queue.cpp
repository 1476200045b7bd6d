#include "platform/key_queue.h"

#include "platform/key_words.h"

namespace {

// Room for far more keys than anyone types ahead; beyond it the terminal holds them.
constexpr int KeyQueueCapacity = 16384;

// The keyboard buffer as a ring: keys are taken at Head and added at Head + Count.
struct KeyQueueState {
  uint16_t Keys[KeyQueueCapacity] = {};
  int Head = 0;
  int Count = 0;
  bool Dropped = false;  // a key was dropped since the last look
};

KeyQueueState KeyQueue;

}  // namespace

void QueueKey(uint16_t keyWord) {
  if (KeyQueue.Count == KeyQueueCapacity) {
    KeyQueue.Dropped = true;
    // A Ctrl-C is never lost: it takes the place of the newest key.
    if (keyWord == KeyCtrlC)
      KeyQueue.Keys[(KeyQueue.Head + KeyQueue.Count - 1) % KeyQueueCapacity] = keyWord;
    return;
  }
  KeyQueue.Keys[(KeyQueue.Head + KeyQueue.Count) % KeyQueueCapacity] = keyWord;
  ++KeyQueue.Count;
}

bool TakeKey(uint16_t& keyWord) {
  if (KeyQueue.Count == 0) return false;
  keyWord = KeyQueue.Keys[KeyQueue.Head];
  KeyQueue.Head = (KeyQueue.Head + 1) % KeyQueueCapacity;
  --KeyQueue.Count;
  return true;
}

int KeysQueued() { return KeyQueue.Count; }

int KeyQueueRoom() { return KeyQueueCapacity - KeyQueue.Count; }

bool KeyIsQueued(uint16_t keyWord) {
  for (int i = 0; i < KeyQueue.Count; ++i) {
    if (KeyQueue.Keys[(KeyQueue.Head + i) % KeyQueueCapacity] == keyWord) return true;
  }
  return false;
}

bool TakeKeyDropped() {
  bool dropped = KeyQueue.Dropped;
  KeyQueue.Dropped = false;
  return dropped;
}
