// A tiny shared object that the dynamic-library tests load.
extern "C" int TestModuleAnswer(int x)
{
    return x + 41;
}
