extern "C" __attribute__((visibility("default"))) int KlTestModulePlainValue()
{
    return 7;
}
