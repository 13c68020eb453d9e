// The COM base of the box's objects: one identity whichever interface is asked for, the right
// table behind each interface, E_NOINTERFACE for others, and the count that deletes the object at
// its last Release, from any thread.
#include "WindowsApi.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ComObject.h"

namespace {

struct Base : public IUnknown {
  static constexpr GUID kId = {0x1d2c3b4a, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
  virtual int STDMETHODCALLTYPE BaseValue() = 0;
};
struct Extending : public Base {
  static constexpr GUID kId = {0x1d2c3b4a, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
  virtual int STDMETHODCALLTYPE ExtendingValue() = 0;
};
struct Other : public IUnknown {
  static constexpr GUID kId = {0x1d2c3b4a, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
  virtual int STDMETHODCALLTYPE OtherValue() = 0;
};

// Answers for Extending (and Base through it), Other, and a system interface known by __uuidof.
class Sample final : public win32::ComObject<win32::ComInterface<Extending, Base>, Other, IDropSource> {
 public:
  explicit Sample(bool& deleted) : deleted_(deleted) {}
  int STDMETHODCALLTYPE BaseValue() override { return 1; }
  int STDMETHODCALLTYPE ExtendingValue() override { return 2; }
  int STDMETHODCALLTYPE OtherValue() override { return 3; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  ~Sample() override { deleted_ = true; }
  bool& deleted_;
};

IUnknown* Identity(IUnknown* object) {
  void* identity = nullptr;
  EXPECT_EQ(object->QueryInterface(__uuidof(IUnknown), &identity), S_OK);
  static_cast<IUnknown*>(identity)->Release();
  return static_cast<IUnknown*>(identity);
}

TEST(ComObject, EveryListedInterfaceAnswersWithItsOwnTableAndOneIdentity) {
  bool deleted = false;
  auto* sample = new Sample(deleted);
  IUnknown* const identity = Identity(static_cast<Other*>(sample));
  EXPECT_EQ(Identity(static_cast<Extending*>(sample)), identity);

  // Each interface's pointer must call that interface's methods, not another table's slots.
  const struct {
    std::string name;
    GUID id;
    int (*call)(void*);
    int value;
  } cases[] = {
      {"Base", Base::kId, [](void* p) { return static_cast<Base*>(p)->BaseValue(); }, 1},
      {"Extending", Extending::kId, [](void* p) { return static_cast<Extending*>(p)->ExtendingValue(); }, 2},
      {"Other", Other::kId, [](void* p) { return static_cast<Other*>(p)->OtherValue(); }, 3},
      {"IDropSource", __uuidof(IDropSource),
       [](void* p) { return static_cast<IDropSource*>(p)->GiveFeedback(0) == DRAGDROP_S_USEDEFAULTCURSORS ? 4 : 0; }, 4},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    void* pointer = nullptr;
    ASSERT_EQ(sample->QueryInterface(each.id, &pointer), S_OK);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(each.call(pointer), each.value);
    EXPECT_EQ(Identity(static_cast<IUnknown*>(pointer)), identity);
    static_cast<IUnknown*>(pointer)->Release();
  }
  EXPECT_FALSE(deleted);
  EXPECT_EQ(sample->Release(), 0u);
  EXPECT_TRUE(deleted);
}

TEST(ComObject, AnUnlistedInterfaceIsRefusedAndItsPointerCleared) {
  bool deleted = false;
  auto* sample = new Sample(deleted);
  for (const GUID& id : {__uuidof(IDataObject), __uuidof(IDropTarget), __uuidof(IDispatch)}) {
    void* pointer = sample;  // a stale value the call must clear
    EXPECT_EQ(sample->QueryInterface(id, &pointer), E_NOINTERFACE);
    EXPECT_EQ(pointer, nullptr);
  }
  EXPECT_EQ(sample->QueryInterface(Other::kId, nullptr), E_POINTER);
  EXPECT_EQ(sample->Release(), 0u);  // nothing refused took a reference
  EXPECT_TRUE(deleted);
}

TEST(ComObject, TheLastReleaseDeletesWhoeverHoldsTheOthers) {
  bool deleted = false;
  auto* sample = new Sample(deleted);
  EXPECT_EQ(sample->AddRef(), 2u);
  void* other = nullptr;
  ASSERT_EQ(sample->QueryInterface(Other::kId, &other), S_OK);  // a third reference
  EXPECT_EQ(sample->Release(), 2u);
  EXPECT_EQ(sample->Release(), 1u);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(static_cast<Other*>(other)->Release(), 0u);
  EXPECT_TRUE(deleted);
}

TEST(ComObject, CountsFromSeveralThreadsAtOnceLoseNoReference) {
  bool deleted = false;
  auto* sample = new Sample(deleted);
  // Called through a pointer the compiler cannot see through, as COM's clients call, so that each
  // call is a count of its own rather than sums folded together at build time.
  IUnknown* volatile shared = static_cast<Other*>(sample);
  constexpr int kThreads = 4, kRounds = 2000000;
  std::atomic<bool> go{false};  // all threads count at once, not one after another as they start
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shared, &go] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        shared->AddRef();
        shared->AddRef();
        shared->Release();
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  // kThreads x kRounds references held now, plus the creator's.
  for (int i = 0; i < kThreads * kRounds; ++i) sample->Release();
  EXPECT_FALSE(deleted);
  EXPECT_EQ(sample->Release(), 0u);
  EXPECT_TRUE(deleted);
}

}  // namespace
