SELECT DISTINCT [Município] FROM [Municípios] WHERE [Município] = 'SÃO PAULO' OR [Município] IN ('açailândia', :nome) ORDER BY [Município]
