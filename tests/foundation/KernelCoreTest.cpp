// A kernel built in-process: fields at construction, the object list, the
// reserved operations and the render delegate.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/HostParameters.h"
#include "kernel/Kernel.h"

namespace {

// Records what reaches it and answers 42, a value that cannot be confused with the 0 the kernel
// gives when no delegate is set.
struct CountingDelegate : RenderDelegate {
    int calls = 0;
    uintptr_t lastItem = 0;
    int32_t render(uintptr_t item) override {
        ++calls;
        lastItem = item;
        return 42;
    }
};

}  // namespace

TEST(FoundationKernel, ConstructionValues) {
    auto kernel = std::make_unique<Kernel>();
    EXPECT_EQ(kernel->speed, 1.0f);
    EXPECT_EQ(kernel->time, 0.0f);
    EXPECT_TRUE(kernel->cursorVisible);
    EXPECT_FALSE(kernel->mouseSeek || kernel->showFps || kernel->keyLog);
    EXPECT_EQ(kernel->fixedFrameRate, 0);
    // A new kernel counts as closed and not active: it has no window handle and no device yet.
    EXPECT_TRUE(kernel->quitOnDestroy && kernel->closed);
    EXPECT_FALSE(kernel->active || kernel->draggable);
    EXPECT_EQ(kernel->windowHandle, nullptr);
    EXPECT_EQ(kernel->getDevice(), nullptr);
    // The remaining values are read through the interface, the way a module reaches the kernel.
    KernelInterface* modules = kernel.get();
    EXPECT_EQ(modules->getModuleCount(), 0u);
    EXPECT_EQ(modules->getEffectCount(), 0u);
    EXPECT_EQ(modules->getFrameFlag(), false);
    EXPECT_EQ(modules->getWidth(), 0.0f);
    EXPECT_STREQ(modules->getTempName(), "temp");
}

TEST(FoundationKernel, ObjectList) {
    auto kernel = std::make_unique<Kernel>();
    KernelInterface* modules = kernel.get();
    // Only the addresses of these two are used; the list hands back the same pointers it was
    // given.
    int a = 0;
    int b = 0;
    EXPECT_EQ(modules->getObject(0), nullptr);
    EXPECT_EQ(modules->addObject(&a), 0);
    EXPECT_EQ(modules->addObject(&b), 0);
    // Neither a repeated pointer nor a null one is dropped: four calls give four entries.
    EXPECT_EQ(modules->addObject(&a), 0);
    EXPECT_EQ(modules->addObject(nullptr), 0);
    EXPECT_EQ(modules->getObjectCount(), 4u);
    EXPECT_EQ(modules->getObject(0), &a);
    EXPECT_EQ(modules->getObject(2), &a);
    // Index 3 holds a stored null and index 4 is past the end, yet both answer null. Only the
    // count tells them apart.
    EXPECT_EQ(modules->getObject(3), nullptr);
    EXPECT_EQ(modules->getObject(4), nullptr);
    // Becomes 4294967295, the largest index; a bounds check that first added 1 to it would wrap to
    // 0 and let it through.
    EXPECT_EQ(modules->getObject(static_cast<uint32_t>(-1)), nullptr);
}

TEST(FoundationKernel, ReservedOperationsAnswerZero) {
    auto kernel = std::make_unique<Kernel>();
    KernelInterface* modules = kernel.get();
    // Zero, one and all bits set: the answer must not depend on the argument.
    for (uintptr_t argument : {uintptr_t{0}, uintptr_t{1}, ~uintptr_t{0}}) {
        modules->reserved27(argument);
        modules->reserved48(argument, argument, argument, argument);
        EXPECT_EQ(modules->reserved38(argument), 0);
        EXPECT_EQ(modules->reserved44(argument), 0);
        EXPECT_EQ(modules->reserved45(argument), 0);
        // Pointers to members let one check cover nine operations. The list compiles only while
        // all nine share one signature.
        for (auto op : {&KernelInterface::reserved50, &KernelInterface::reserved51, &KernelInterface::reserved52,
                        &KernelInterface::reserved53, &KernelInterface::reserved54, &KernelInterface::reserved55,
                        &KernelInterface::reserved56, &KernelInterface::reserved57, &KernelInterface::reserved58}) {
            EXPECT_EQ((modules->*op)(argument), 0);
        }
    }
    modules->reserved31();
    // The temp name still reads as it did at construction, after all the calls above.
    EXPECT_STREQ(modules->getTempName(), "temp");
}

TEST(FoundationKernel, RenderDelegate) {
    auto kernel = std::make_unique<Kernel>();
    KernelInterface* modules = kernel.get();
    CountingDelegate delegate;
    // With no delegate set the call is harmless and answers 0; once one is set, its own result
    // comes back unchanged.
    EXPECT_EQ(modules->callRenderDelegate(7), 0);
    EXPECT_EQ(modules->setRenderDelegate(&delegate), 0);
    EXPECT_EQ(modules->callRenderDelegate(7), 42);
    EXPECT_EQ(delegate.lastItem, 7u);
    // Null takes the delegate away. The count of 1 below proves that the call with 9 did not reach
    // it.
    EXPECT_EQ(modules->setRenderDelegate(nullptr), 0);
    EXPECT_EQ(modules->callRenderDelegate(9), 0);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(modules->setDelegateItem(5), 0);
    EXPECT_EQ(kernel->delegateItem, 5u);
}

TEST(FoundationKernel, LoadLibraryWithNullPath) {
    auto kernel = std::make_unique<Kernel>();
    // A null path gives -1, unlike a path to a missing file, for which the module loader tests
    // expect 0.
    EXPECT_EQ(static_cast<KernelInterface*>(kernel.get())->loadLibrary(nullptr), -1);
    EXPECT_EQ(kernel->getModuleCount(), 0u);
}

TEST(FoundationParameters, Descriptors) {
    EXPECT_STREQ(speedParameter.getName(), "speed");
    EXPECT_STREQ(speedParameter.getTypeName(), "float");
    EXPECT_EQ(speedParameter.getValueSize(), 4);
    EXPECT_EQ(speedParameter.minimum, -100.0f);
    EXPECT_EQ(speedParameter.maximum, 100.0f);
    EXPECT_EQ(speedParameter.defaultValue, 1.0f);
    EXPECT_STREQ(activeParameter.getName(), "active");
    EXPECT_STREQ(activeParameter.getTypeName(), "switch");
    // A switch reports a value size of 0, although it has a default value.
    EXPECT_EQ(activeParameter.getValueSize(), 0);
    EXPECT_EQ(activeParameter.defaultValue, 1u);

    // Any value other than zero is stored as 1, so 255 becomes 1 and does not stay 255.
    for (uint8_t value : {0, 1, 2, 255}) {
        SwitchParameter parameter("s", "d", value);
        EXPECT_EQ(parameter.defaultValue, value ? 1u : 0u);
    }
    // The order is minimum, maximum, default. The constructor neither swaps reversed limits nor
    // clamps the default: 5, -5 and 100 are kept as given.
    FloatParameter unordered("f", "d", 5.0f, -5.0f, 100.0f);
    EXPECT_EQ(unordered.minimum, 5.0f);
    EXPECT_EQ(unordered.maximum, -5.0f);
    EXPECT_EQ(unordered.defaultValue, 100.0f);

    // The parameter keeps the pointer and not a copy of the text: the later change of the buffer
    // shows in the name. Whoever passes a name has to keep it alive as long as the parameter.
    char buffer[] = "first";
    FloatParameter named(buffer, buffer, 0, 1, 0);
    buffer[0] = 'F';
    EXPECT_EQ(named.getName(), buffer);
    EXPECT_STREQ(named.getName(), "First");
}
