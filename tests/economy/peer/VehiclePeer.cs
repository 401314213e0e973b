// The .NET side of the save-file interop tests: reads files our writer wrote with the runtime's own
// binary formatter, and writes files for our reader to read. Compiled as Assembly-CSharp.exe so the
// record class's assembly name is the one our writer puts in the file.
//   read FILE            prints each element (see Print) and which slots share a record or a name
//   write CASE FILE      writes one of the cases below
//   bench N ITERATIONS   times serialize and deserialize of N records, prints ns per run
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class VehicleInfo {
  public string VehicleName;
  public float AccelerationValue;
  public float TopSpeedValue;
  public float BrakingValue;
  public float DownforceValue;
  public float SuspentionValue;
  public float HandlingValue;
  public int Price;
  public bool VehicleLocked;
  public int UpgradeNo;
  public int UpgradePrice;
}

public static class VehiclePeer {
  static VehicleInfo V(string name, float a, float t, float b, float d, float s, float h, int price, bool locked,
                       int no, int upPrice) {
    var v = new VehicleInfo();
    v.VehicleName = name; v.AccelerationValue = a; v.TopSpeedValue = t; v.BrakingValue = b;
    v.DownforceValue = d; v.SuspentionValue = s; v.HandlingValue = h; v.Price = price;
    v.VehicleLocked = locked; v.UpgradeNo = no; v.UpgradePrice = upPrice;
    return v;
  }
  static float Bits(uint u) { return BitConverter.ToSingle(BitConverter.GetBytes(u), 0); }

  // Each case exists on the C++ side too (tests/economy/peer_cases.h) with the same values.
  static VehicleInfo[] Case(string name) {
    switch (name) {
      case "garage": return new VehicleInfo[] {
        V("Sedan", 40f, 55f, 35f, 20f, 30f, 45f, 0, false, 0, 100),
        V("Pickup", 50f, 60f, 40f, 25f, 35f, 50f, 5000, true, 0, 150),
        V("Sports", 80.5f, 92.25f, 70f, 60f, 55f, 85f, 25000, true, 2, 400)};
      case "shared": {
        // Literals are interned: the three "Taxi" names are one string object.
        var taxi = V("Taxi", 1f, 2f, 3f, 4f, 5f, 6f, 7, true, 8, 9);
        return new VehicleInfo[] {taxi, V("Taxi", 0.5f, 0f, 0f, 0f, 0f, 0f, 1, false, 0, 2), taxi, null,
                                  V(null, 0f, 0f, 0f, 0f, 0f, 0f, 0, true, 0, 0), V("Taxi", 9f, 0f, 0f, 0f, 0f, 0f, 3, true, 1, 1),
                                  V("Bus", 0f, 0f, 0f, 0f, 0f, 0f, 0, false, 0, 0), null};
      }
      case "reuse": {
        // Objects met again: the formatter spends an id on each unless it was the one met just before.
        var a = V("x", 0f, 0f, 0f, 0f, 0f, 0f, 1, true, 0, 0);
        var b = V("y", 0f, 0f, 0f, 0f, 0f, 0f, 2, true, 0, 0);
        var c = V("x", 0f, 0f, 0f, 0f, 0f, 0f, 3, true, 0, 0);
        var d = V(null, 0f, 0f, 0f, 0f, 0f, 0f, 4, true, 0, 0);
        var e = V("z", 0f, 0f, 0f, 0f, 0f, 0f, 5, true, 0, 0);
        var f = V("z", 0f, 0f, 0f, 0f, 0f, 0f, 6, true, 0, 0);
        var g = V("y", 0f, 0f, 0f, 0f, 0f, 0f, 7, true, 0, 0);
        return new VehicleInfo[] {a, b, a, a, c, null, b, d, e, f, g, a};
      }
      case "nulls": {
        var a = new VehicleInfo[1 + 2 + 1 + 255 + 1 + 256 + 1 + 1000];
        int i = 0;
        a[i++] = V("a", 0f, 0f, 0f, 0f, 0f, 0f, 1, true, 0, 0);
        i += 2;
        a[i++] = V("b", 0f, 0f, 0f, 0f, 0f, 0f, 2, true, 0, 0);
        i += 255;
        a[i++] = V("c", 0f, 0f, 0f, 0f, 0f, 0f, 3, true, 0, 0);
        i += 256;
        a[i++] = V("d", 0f, 0f, 0f, 0f, 0f, 0f, 4, true, 0, 0);
        return a;  // the last 1000 stay null
      }
      case "unicode": return new VehicleInfo[] {
        V("Fourgon \u00e9l\u00e9gant", 1f, 1f, 1f, 1f, 1f, 1f, 1, true, 0, 0),
        V("\u8d5b\u8f66 \U0001F697", 2f, 2f, 2f, 2f, 2f, 2f, 2, false, 0, 0),
        V("", 3f, 3f, 3f, 3f, 3f, 3f, 3, false, 0, 0),
        V("quote\" back\\ tab\t nl\n nul\u0000 end", 4f, 4f, 4f, 4f, 4f, 4f, 4, false, 0, 0)};
      case "long": return new VehicleInfo[] {
        V(new string('x', 127), 0f, 0f, 0f, 0f, 0f, 0f, 0, true, 0, 0),
        V(new string('y', 128), 0f, 0f, 0f, 0f, 0f, 0f, 0, true, 0, 0),
        V(new string('\u00e9', 10000), 0f, 0f, 0f, 0f, 0f, 0f, 0, true, 0, 0),
        V(new string('z', 20000), 0f, 0f, 0f, 0f, 0f, 0f, 0, true, 0, 0)};
      case "extremes": return new VehicleInfo[] {
        V("nan", float.NaN, Bits(0x7fc00001u), Bits(0xffffffffu), float.PositiveInfinity, float.NegativeInfinity,
          -0f, int.MinValue, true, int.MaxValue, -1),
        V("tiny", float.Epsilon, -float.Epsilon, float.MaxValue, float.MinValue, 1.17549435e-38f, 0.1f, 0, false,
          int.MinValue, int.MaxValue)};
      case "empty": return new VehicleInfo[0];
    }
    throw new ArgumentException("unknown case " + name);
  }

  static string Hex(float f) { return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8"); }
  static string Quote(string s) {
    if (s == null) return "null";
    var b = new StringBuilder();
    foreach (byte c in Encoding.UTF8.GetBytes(s)) b.Append(c.ToString("x2"));
    return "\"" + b + "\"";
  }
  // One line per element: name (UTF-8 hex), float bits, integers; then sharing facts.
  static void Print(VehicleInfo[] a) {
    Console.WriteLine("length " + a.Length);
    for (int i = 0; i < a.Length; i++) {
      var v = a[i];
      if (v == null) { Console.WriteLine(i + " null"); continue; }
      Console.WriteLine(i + " " + Quote(v.VehicleName) + " " + Hex(v.AccelerationValue) + " " + Hex(v.TopSpeedValue) +
                        " " + Hex(v.BrakingValue) + " " + Hex(v.DownforceValue) + " " + Hex(v.SuspentionValue) + " " +
                        Hex(v.HandlingValue) + " " + v.Price + " " + (v.VehicleLocked ? 1 : 0) + " " + v.UpgradeNo + " " +
                        v.UpgradePrice);
    }
    for (int i = 0; i < a.Length; i++)
      for (int j = i + 1; j < a.Length; j++) {
        if (a[i] == null || a[j] == null) continue;
        if (ReferenceEquals(a[i], a[j])) Console.WriteLine("same record " + i + " " + j);
        else if (a[i].VehicleName != null && ReferenceEquals(a[i].VehicleName, a[j].VehicleName))
          Console.WriteLine("same name " + i + " " + j);
      }
  }

  static byte[] Serialize(object o) {
    var ms = new MemoryStream();
    new BinaryFormatter().Serialize(ms, o);
    return ms.ToArray();
  }

  static void Bench(int n, int iterations) {
    var a = new VehicleInfo[n];
    for (int i = 0; i < n; i++)
      a[i] = V("Vehicle " + i, i * 0.5f, 50f, 40f, 30f, 20f, 10f, i * 100, i % 2 == 0, i % 5, 100 + i);
    var f = new BinaryFormatter();
    byte[] bytes = Serialize(a);
    for (int w = 0; w < 3; w++) { Serialize(a); f.Deserialize(new MemoryStream(bytes)); }  // warm up the JIT
    var sw = Stopwatch.StartNew();
    for (int k = 0; k < iterations; k++) {
      var ms = new MemoryStream(bytes.Length);
      f.Serialize(ms, a);
    }
    double enc = sw.Elapsed.TotalMilliseconds * 1e6 / iterations;
    sw.Restart();
    for (int k = 0; k < iterations; k++) f.Deserialize(new MemoryStream(bytes));
    double dec = sw.Elapsed.TotalMilliseconds * 1e6 / iterations;
    Console.WriteLine("encode_ns " + enc.ToString("F0"));
    Console.WriteLine("decode_ns " + dec.ToString("F0"));
    Console.WriteLine("bytes " + bytes.Length);
  }

  public static int Main(string[] args) {
    try {
      if (args.Length == 2 && args[0] == "read") {
        var o = new BinaryFormatter().Deserialize(new MemoryStream(File.ReadAllBytes(args[1])));
        Print((VehicleInfo[])o);
        return 0;
      }
      if (args.Length == 3 && args[0] == "write") {
        File.WriteAllBytes(args[2], Serialize(Case(args[1])));
        return 0;
      }
      if (args.Length == 3 && args[0] == "bench") {
        Bench(int.Parse(args[1]), int.Parse(args[2]));
        return 0;
      }
    } catch (Exception e) {
      Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
      return 1;
    }
    Console.Error.WriteLine("usage: read FILE | write CASE FILE | bench N ITERATIONS");
    return 2;
  }
}
