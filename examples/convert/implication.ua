<?xml version="1.0" encoding="UTF-8"?>
<algebra>
  <basicAlgebra>
    <algName>implication</algName>
    <cardinality>2</cardinality>
    <operations>
      <op>
        <opSymbol><opName>implies</opName><arity>2</arity></opSymbol>
        <opTable>
          <intArray>
            <row r="[0]">1,1</row>
            <row r="[1]">0,1</row>
          </intArray>
        </opTable>
      </op>
    </operations>
  </basicAlgebra>
</algebra>
